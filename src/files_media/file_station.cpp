/*
 * Runs the File Station commands. Each handler first reads its arguments, then takes the session
 * lock through open_session, sends one request and passes the device's JSON on through answer. The
 * request is either a GET of entry.cgi built here or one of the file_station builders. A bad
 * argument or a closed session rejects before anything is sent, and because arguments come first,
 * a bad call never waits on the lock. The lock stays held until the handler returns, except in
 * file_download_url, which builds a URL and releases it.
 */
#include "files_media/file_station.h"

#include "connection/errors.h"
#include "files_media/file_station_requests.h"
#include "shell/args.h"

namespace tarvelo {

namespace {

using Session = Guarded<std::optional<SynologyApi>>::Lock;

// The session lock, or "Not connected" (with the lock already released) when no
// session is open.
ErrorOr<Session> open_session(AppState& state)
{
    // The lock is taken before the optional is tested, so the test and the later use see the same
    // session; on the error path the local lock is destroyed as the function returns.
    auto session = state.api->lock();
    if (!*session)
        return std::unexpected(std::string(connection_text::not_connected));
    return session;
}

// The device's envelope resolves the call whatever its `success`; only a client
// error text rejects it.
CommandResult answer(ErrorOr<Json> outcome)
{
    // The client's error text is moved on unchanged as the command's rejection.
    if (!outcome)
        return std::unexpected(std::move(outcome.error()));
    return Value(std::move(*outcome));
}

constexpr char const* script = "entry.cgi";

}

CommandResult file_list_shares(Json const&, AppState& state)
{
    // No arguments are read, so only a missing session can reject this call.
    auto session = TRY(open_session(state));
    return answer((*session)->get(script,
        {
            { "api", "SYNO.FileStation.List" },
            { "version", "2" },
            { "method", "list_share" },
            { "additional", file_station::share_fields },
        }));
}

CommandResult file_list(Json const& args, AppState& state)
{
    auto request = TRY(args::record<FileListRequest>(args, "file_list"));
    // Absent fields default to offset 0, limit 200, sort by name, ascending; e.g. only folder_path
    // given sends 0, 200, name, asc.
    auto session = TRY(open_session(state));
    // A field that is present is used as it is, an empty text included.
    return answer((*session)->file_list(request.folder_path, request.offset.value_or(0), request.limit.value_or(200),
        request.sort_by.value_or("name"), request.sort_direction.value_or("asc")));
}

CommandResult file_create_folder(Json const& args, AppState& state)
{
    auto request = TRY(args::record<FileCreateFolderRequest>(args, "file_create_folder"));
    auto session = TRY(open_session(state));
    // Path and name go out as given, and the device judges both.
    return answer((*session)->get(script,
        {
            { "api", "SYNO.FileStation.CreateFolder" },
            { "version", "2" },
            { "method", "create" },
            { "folder_path", request.folder_path },
            { "name", request.name },
        }));
}

CommandResult file_rename(Json const& args, AppState& state)
{
    auto request = TRY(args::record<FileRenameRequest>(args, "file_rename"));
    auto session = TRY(open_session(state));
    return answer((*session)->get(script,
        {
            { "api", "SYNO.FileStation.Rename" },
            { "version", "2" },
            { "method", "rename" },
            { "path", request.path },
            { "name", request.name },
        }));
}

CommandResult file_delete(Json const& args, AppState& state)
{
    auto request = TRY(args::record<FileDeleteRequest>(args, "file_delete"));
    auto session = TRY(open_session(state));
    // The reply is the answer to the start call, not the end of the task.
    return answer(file_station::file_delete(**session, request.paths));
}

CommandResult file_download_url(Json const& args, AppState& state)
{
    auto path = TRY(args::text(args, "file_download_url", "path"));
    // The lock is held only while the session's fields are read.
    auto session = TRY(open_session(state));
    std::string url = file_station::download_url(**session, path);
    session.release();
    return Value(Json(std::move(url)));
}

CommandResult file_copy_move(Json const& args, AppState& state)
{
    auto request = TRY(args::record<FileCopyMoveRequest>(args, "file_copy_move"));
    auto session = TRY(open_session(state));
    using file_station::Overwrite;
    using file_station::RemoveSource;
    // An absent overwrite becomes Overwrite::No; remove_src true selects a move, false a copy.
    return answer(file_station::file_copy_move(**session, request.paths, request.dest_folder,
        request.overwrite.value_or(false) ? Overwrite::Yes : Overwrite::No,
        request.remove_src ? RemoveSource::Yes : RemoveSource::No));
}

CommandResult file_share_link(Json const& args, AppState& state)
{
    auto path = TRY(args::text(args, "file_share_link", "path"));
    auto session = TRY(open_session(state));
    // One path, sent as plain text.
    return answer((*session)->get(script,
        {
            { "api", "SYNO.FileStation.Sharing" },
            { "version", "3" },
            { "method", "create" },
            { "path", path },
        }));
}

CommandResult file_get_info(Json const& args, AppState& state)
{
    // The paths go out as one JSON array text, with entry_fields asked for each.
    auto paths = TRY(args::text_list(args, "file_get_info", "paths"));
    auto session = TRY(open_session(state));
    return answer(file_station::file_get_info(**session, paths));
}

CommandResult file_compress(Json const& args, AppState& state)
{
    // The destination is the archive's file path, passed through unchanged.
    auto request = TRY(args::record<FileCompressRequest>(args, "file_compress"));
    auto session = TRY(open_session(state));
    return answer(file_station::file_compress(**session, request.paths, request.dest_file_path));
}

}
