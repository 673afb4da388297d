/*
 * Handlers for the media commands, each taking a Call and reading its arguments before it opens
 * the session. Scans go to scan_library. The thumbnail and the proxied stream fetch a body from
 * the device and answer it as a data URL, while the stream URL is only built. The proxy port comes
 * from shared state, and the movie search uses no session. media_commands registers all seven as
 * tasks.
 */
#include "media/commands.h"

#include "command/args.h"
#include "command/session.h"
#include "media/movie_search.h"
#include "media/requests.h"
#include "media/scan.h"
#include "media/texts.h"
#include "platform/data_url.h"
#include "session/files.h"

#include <chrono>

namespace tarvelo::media {

namespace {

// GET with a client of its own (the device's certificate as the session trusts it);
// the body, at most `limit` bytes, as a data URL.
ErrorOr<std::string> fetch_data_url(DeviceAddress const& device, std::string const& url, std::chrono::milliseconds timeout,
    std::size_t limit, std::string_view fallback_type, std::string_view failure)
{
    // A fresh client is made for each fetch, built from the device address so that its certificate
    // trust follows the session's.
    http::Client client(device_client_options(device, timeout));
    auto fetched = http::fetch_data_url(client, { "GET", url, {}, {} }, limit, fallback_type);
    if (fetched)
        return std::move(*fetched);
    // A bad status gets the caller's failure prefix and the status text; a failure at any other
    // stage keeps its own text.
    if (fetched.error().stage == http::FetchFailure::Stage::Status)
        return std::unexpected(std::string(failure) + http::status_text(fetched.error().status));
    return std::unexpected(std::move(fetched.error().text));
}

CommandResult scan(Call const& call, Library library)
{
    auto folder = TRY(args::text(call, "folderPath"));
    auto session = TRY(open_session(call));
    return Value(TRY(scan_library(*session, folder, library)));
}

CommandResult media_scan_folder(Call const& call)
{
    return scan(call, Library::Video);
}

CommandResult audio_scan_folder(Call const& call)
{
    return scan(call, Library::Audio);
}

CommandResult media_get_thumbnail_url(Call const& call)
{
    auto path = TRY(args::text(call, "path"));
    // The session lock is held across the fetch.
    auto session = TRY(open_session(call));
    // The address is taken once and serves both the URL and the fetch's client.
    auto device = session->address();
    auto url = thumbnail_url(device, path, "medium");
    // The fetch is bounded by thumbnail_limit bytes and the File Station thumbnail time, with
    // image/jpeg as the fallback type.
    return Value(Json(TRY(fetch_data_url(device, url, call.state.thumbnail_times.file_station, thumbnail_limit, "image/jpeg", texts::thumbnail_failed))));
}

CommandResult media_get_stream_url(Call const& call)
{
    auto path = TRY(args::text(call, "path"));
    auto session = TRY(open_session(call));
    // Nothing is fetched; the built URL is the answer.
    return Value(Json(download_url(session->address(), path)));
}

CommandResult media_proxy_stream(Call const& call)
{
    auto path = TRY(args::text(call, "path"));
    auto session = TRY(open_session(call));
    auto device = session->address();
    auto url = download_url(device, path);
    session.release(); // the download runs beside other commands
    // Up to whole_file_limit bytes are fetched within 120 seconds and answered as one data URL.
    return Value(Json(TRY(fetch_data_url(device, url, std::chrono::seconds(120), whole_file_limit, "video/mp4", texts::download_failed))));
}

CommandResult get_proxy_port(Call const& call)
{
    // Reads the port under its own lock, without open_session, so it answers even with no session
    // open.
    return Value(Json(static_cast<unsigned>(*call.state.proxy_port->lock())));
}

CommandResult tmdb_search(Call const& call)
{
    auto query = TRY(args::text(call, "query"));
    auto year = TRY(args::optional_text(call, "year"));
    // The settings are read after the arguments, and a failure there rejects before any search.
    auto settings = TRY(movie_service_settings());
    return Value(TRY(search_movie(settings, query, year)));
}

}

}

namespace tarvelo {

CommandList media_commands()
{
    using namespace media;
    return {
        { "media_scan_folder", RunMode::Task, media_scan_folder },
        { "audio_scan_folder", RunMode::Task, audio_scan_folder },
        { "media_get_thumbnail_url", RunMode::Task, media_get_thumbnail_url },
        { "media_get_stream_url", RunMode::Task, media_get_stream_url },
        { "media_proxy_stream", RunMode::Task, media_proxy_stream },
        { "get_proxy_port", RunMode::Task, get_proxy_port },
        { "tmdb_search", RunMode::Task, tmdb_search },
    };
}

}
