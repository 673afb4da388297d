#include "media/commands.h"

#include "command/args.h"
#include "command/session.h"
#include "media/media_requests.h"
#include "media/movie_search.h"
#include "media/scan.h"

#include <chrono>

namespace tarvelo {

namespace {

media::DeviceAddress address_of(SynologyApi const& session)
{
    return { session.https, session.host, session.port, session.sid.value_or("") };
}

// GET with a client of its own (device certificates accepted); the body, at most
// `limit` bytes, as a data URL.
ErrorOr<std::string> fetch_data_url(std::string const& url, std::chrono::seconds timeout, std::size_t limit,
    std::string_view fallback_type, std::string_view failure)
{
    http::Client client({ timeout, std::chrono::milliseconds(0), http::TlsCheck::AcceptAny });
    auto response = TRY(client.send({ "GET", url, {}, {} }, limit));
    if (response.status < 200 || response.status > 299)
        return std::unexpected(std::string(failure) + media::status_text(response.status));
    return media::data_url(media::content_type_of(response.headers, fallback_type), response.body);
}

CommandResult scan(Call const& call, media::Library library)
{
    auto folder = TRY(args::text(call, "folderPath"));
    auto session = TRY(open_session(call));
    return Value(TRY(media::scan_library(*session, folder, library)));
}

CommandResult media_scan_folder(Call const& call)
{
    return scan(call, media::Library::Video);
}

CommandResult audio_scan_folder(Call const& call)
{
    return scan(call, media::Library::Audio);
}

CommandResult media_get_thumbnail_url(Call const& call)
{
    auto path = TRY(args::text(call, "path"));
    // The session lock is held across the fetch.
    auto session = TRY(open_session(call));
    auto url = media::thumbnail_url(address_of(*session), path, "medium");
    return Value(Json(TRY(fetch_data_url(url, std::chrono::seconds(5), media::thumbnail_limit, "image/jpeg", "Thumbnail fetch failed: "))));
}

CommandResult media_get_stream_url(Call const& call)
{
    auto path = TRY(args::text(call, "path"));
    auto session = TRY(open_session(call));
    return Value(Json(media::download_url(address_of(*session), path)));
}

CommandResult media_proxy_stream(Call const& call)
{
    auto path = TRY(args::text(call, "path"));
    auto session = TRY(open_session(call));
    auto url = media::download_url(address_of(*session), path);
    session.release(); // the download runs beside other commands
    return Value(Json(TRY(fetch_data_url(url, std::chrono::seconds(120), media::whole_file_limit, "video/mp4", "Download failed: "))));
}

CommandResult get_proxy_port(Call const& call)
{
    return Value(Json(static_cast<unsigned>(*call.state.proxy_port->lock())));
}

CommandResult tmdb_search(Call const& call)
{
    auto query = TRY(args::text(call, "query"));
    auto year = TRY(args::optional_text(call, "year"));
    auto settings = TRY(media::movie_service_settings());
    return Value(TRY(media::search_movie(settings, query, year)));
}

}

CommandList media_commands()
{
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
