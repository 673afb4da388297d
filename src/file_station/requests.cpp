/*
 * Builds the DsmRequest for each File Station operation from the API name, version, method and
 * parameters. Lookups go through entry_read and changes through entry_write. Lists of paths are
 * passed as JSON array text built by path_list_text, and flags as the words "true" or "false".
 */
#include "file_station/requests.h"

#include "base/json_text.h"
#include "session/files.h"

namespace tarvelo::file_station {

namespace {

char const* word_for(bool flag)
{
    return flag ? "true" : "false";
}

}

// Example: {"/home/a", "/home/b"} gives ["/home/a","/home/b"]. append_json_string quotes and
// escapes each path, and an empty list gives "[]".
std::string path_list_text(std::vector<std::string> const& paths)
{
    std::string text = "[";
    for (std::size_t index = 0; index < paths.size(); ++index) {
        if (index > 0)
            text += ',';
        append_json_string(text, paths[index]);
    }
    text += ']';
    return text;
}

DsmRequest list_shares()
{
    return entry_read("SYNO.FileStation.List", "2", "list_share", { { "additional", share_fields } });
}

DsmRequest list(std::string const& folder_path, std::uint32_t offset, std::uint32_t limit,
    std::string const& sort_by, std::string const& sort_direction)
{
    // The paging and sort values are passed on with entry_fields as the extra fields asked for.
    return folder_listing(folder_path, offset, limit, sort_by, sort_direction, entry_fields);
}

DsmRequest create_folder(std::string const& folder_path, std::string const& name)
{
    return entry_write("SYNO.FileStation.CreateFolder", "2", "create", { { "folder_path", folder_path }, { "name", name } });
}

DsmRequest rename(std::string const& path, std::string const& name)
{
    return entry_write("SYNO.FileStation.Rename", "2", "rename", { { "path", path }, { "name", name } });
}

DsmRequest delete_paths(std::vector<std::string> const& paths)
{
    // Delete, CopyMove and Compress use the method "start", which starts a task on the device.
    return entry_write("SYNO.FileStation.Delete", "2", "start", { { "path", path_list_text(paths) } });
}

DsmRequest copy_move(std::vector<std::string> const& paths, std::string const& destination_folder,
    Overwrite overwrite, RemoveSource remove_source)
{
    return entry_write("SYNO.FileStation.CopyMove", "3", "start",
        {
            { "path", path_list_text(paths) },
            { "dest_folder_path", destination_folder },
            { "overwrite", word_for(overwrite == Overwrite::Yes) },
            { "remove_src", word_for(remove_source == RemoveSource::Yes) },
        });
}

DsmRequest compress(std::vector<std::string> const& paths, std::string const& destination_file_path)
{
    return entry_write("SYNO.FileStation.Compress", "3", "start",
        { { "path", path_list_text(paths) }, { "dest_file_path", destination_file_path } });
}

DsmRequest get_info(std::vector<std::string> const& paths)
{
    // getinfo asks for the same extra fields as list, entry_fields, so both answers describe
    // entries alike.
    return entry_read("SYNO.FileStation.List", "2", "getinfo", { { "path", path_list_text(paths) }, { "additional", entry_fields } });
}

DsmRequest share_link(std::string const& path)
{
    // Creating a share link goes through entry_write, because it adds something on the device.
    return entry_write("SYNO.FileStation.Sharing", "3", "create", { { "path", path } });
}

}
