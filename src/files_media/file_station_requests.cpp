/*
 * Builds and sends the File Station requests that carry path lists, and builds the download URL.
 * Path lists become compact JSON array text through a hand-written escaper, so bytes that are not
 * UTF-8 pass through as they came. Each operation then issues one GET of entry.cgi with that text
 * as its path parameter, and flags go out as the words true and false.
 */
#include "files_media/file_station_requests.h"

#include "platform/url.h"

namespace tarvelo::file_station {

namespace {

constexpr char const* script = "entry.cgi";

// One JSON string. Written here rather than by the JSON writer, which throws on bytes
// that are not UTF-8: a path is sent exactly as the page gave it.
void append_json_string(std::string& text, std::string_view value)
{
    static constexpr char hex_digits[] = "0123456789abcdef";
    text += '"';
    // Bytes are read as unsigned so that 0x80 and above reach the default branch and are copied
    // unchanged; as signed chars they would test below 0x20.
    for (unsigned char byte : value) {
        switch (byte) {
        case '"':
            text += "\\\"";
            break;
        case '\\':
            text += "\\\\";
            break;
        case '\b':
            text += "\\b";
            break;
        case '\f':
            text += "\\f";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            if (byte < 0x20) {
                text += "\\u00";
                text += hex_digits[byte >> 4];
                text += hex_digits[byte & 0xF];
            } else {
                text += static_cast<char>(byte);
            }
        }
    }
    text += '"';
}

char const* word_for(bool flag)
{
    return flag ? "true" : "false";
}

}

std::string path_list_text(std::vector<std::string> const& paths)
{
    // Example: /a and b"c give ["/a","b\"c"], and no paths give [].
    std::string text = "[";
    for (std::size_t index = 0; index < paths.size(); ++index) {
        if (index > 0)
            text += ',';
        append_json_string(text, paths[index]);
    }
    text += ']';
    return text;
}

std::string download_url(SynologyApi const& session, std::string_view path)
{
    // The path is percent-encoded; with no sid the URL ends in _sid= with nothing after it.
    return session.webapi_url(script) + "?api=SYNO.FileStation.Download&version=2&method=download&path="
        + url::percent_encode(path) + "&_sid=" + session.sid.value_or("");
}

ErrorOr<Json> file_delete(SynologyApi const& session, std::vector<std::string> const& paths)
{
    return session.get(script,
        {
            { "api", "SYNO.FileStation.Delete" },
            { "version", "2" },
            { "method", "start" },
            { "path", path_list_text(paths) },
        });
}

ErrorOr<Json> file_copy_move(SynologyApi const& session, std::vector<std::string> const& paths,
    std::string const& destination_folder, Overwrite overwrite, RemoveSource remove_source)
{
    // Both flags are sent on every call; a plain copy without overwrite sends false for each.
    return session.get(script,
        {
            { "api", "SYNO.FileStation.CopyMove" },
            { "version", "3" },
            { "method", "start" },
            { "path", path_list_text(paths) },
            { "dest_folder_path", destination_folder },
            { "overwrite", word_for(overwrite == Overwrite::Yes) },
            { "remove_src", word_for(remove_source == RemoveSource::Yes) },
        });
}

ErrorOr<Json> file_compress(SynologyApi const& session, std::vector<std::string> const& paths,
    std::string const& destination_file_path)
{
    return session.get(script,
        {
            { "api", "SYNO.FileStation.Compress" },
            { "version", "3" },
            { "method", "start" },
            { "path", path_list_text(paths) },
            { "dest_file_path", destination_file_path },
        });
}

ErrorOr<Json> file_get_info(SynologyApi const& session, std::vector<std::string> const& paths)
{
    // getinfo belongs to the List API and asks for entry_fields, the same extra fields as a folder
    // listing.
    return session.get(script,
        {
            { "api", "SYNO.FileStation.List" },
            { "version", "2" },
            { "method", "getinfo" },
            { "path", path_list_text(paths) },
            { "additional", entry_fields },
        });
}

}
