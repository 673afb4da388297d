// The File Station commands: shared folders and folders, folder creation, renaming,
// deleting, copying and moving, compressing, information on paths, share links and
// download links.
//
// Each reads its arguments first (a bad argument rejects before any lock is taken),
// then holds the session lock for its one request and answers the device's envelope
// unchanged, a refusal (`success` false) included. Delete, copy/move and compress
// start tasks on the device that are never followed. file_download_url sends nothing;
// file_download saves the file into the download folder (command/downloads.h).

#include "file_station/commands.h"

#include "command/args.h"
#include "command/downloads.h"
#include "command/session.h"
#include "file_station/records.h"
#include "file_station/requests.h"
#include "session/download.h"
#include "session/files.h"

namespace tarvelo::file_station {

namespace {

CommandResult file_list_shares(Call const& call)
{
    return relay(call, list_shares());
}

CommandResult file_list(Call const& call)
{
    auto request = TRY(args::record<FileListRequest>(call));
    return relay(call, list(request.folder_path, request.offset.value_or(0), request.limit.value_or(200), request.sort_by.value_or("name"), request.sort_direction.value_or("asc")));
}

CommandResult file_create_folder(Call const& call)
{
    auto request = TRY(args::record<FileCreateFolderRequest>(call));
    return relay(call, create_folder(request.folder_path, request.name));
}

CommandResult file_rename(Call const& call)
{
    auto request = TRY(args::record<FileRenameRequest>(call));
    return relay(call, rename(request.path, request.name));
}

CommandResult file_delete(Call const& call)
{
    auto request = TRY(args::record<FileDeleteRequest>(call));
    return relay(call, delete_paths(request.paths));
}

CommandResult file_download_url(Call const& call)
{
    auto path = TRY(args::text(call, "path"));
    // The lock is held only while the session's fields are read.
    auto session = TRY(open_session(call));
    std::string url = download_url(session->address(), path);
    session.release();
    return Value(Json(std::move(url)));
}

CommandResult file_download(Call const& call)
{
    auto path = TRY(args::text(call, "path"));
    auto id = TRY(args::text(call, "id"));
    auto session = TRY(open_session(call));
    std::string const url = download_url(session->address(), path);
    auto const client = download_client(*session);
    session.release(); // the file comes beside other commands
    return run_download(call, id, url, client, path.substr(path.rfind('/') + 1));
}

CommandResult file_copy_move(Call const& call)
{
    auto request = TRY(args::record<FileCopyMoveRequest>(call));
    return relay(call, copy_move(request.paths, request.dest_folder, request.overwrite.value_or(false) ? Overwrite::Yes : Overwrite::No, request.remove_src ? RemoveSource::Yes : RemoveSource::No));
}

CommandResult file_share_link(Call const& call)
{
    auto path = TRY(args::text(call, "path"));
    return relay(call, share_link(path));
}

CommandResult file_get_info(Call const& call)
{
    auto paths = TRY(args::text_list(call, "paths"));
    return relay(call, get_info(paths));
}

CommandResult file_compress(Call const& call)
{
    auto request = TRY(args::record<FileCompressRequest>(call));
    return relay(call, compress(request.paths, request.dest_file_path));
}

}

}

namespace tarvelo {

CommandList file_station_commands()
{
    using namespace file_station;
    return {
        { "file_list_shares", RunMode::Task, file_list_shares },
        { "file_list", RunMode::Task, file_list },
        { "file_create_folder", RunMode::Task, file_create_folder },
        { "file_rename", RunMode::Task, file_rename },
        { "file_delete", RunMode::Task, file_delete },
        { "file_download_url", RunMode::Task, file_download_url },
        { "file_download", RunMode::Task, file_download },
        { "file_copy_move", RunMode::Task, file_copy_move },
        { "file_share_link", RunMode::Task, file_share_link },
        { "file_get_info", RunMode::Task, file_get_info },
        { "file_compress", RunMode::Task, file_compress },
    };
}

}
