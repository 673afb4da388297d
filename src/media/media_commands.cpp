/*
 * Handlers for the media commands, taking the raw JSON arguments and the application state. Each
 * reads its arguments under its own command name. Where the device is needed, it then takes the
 * session lock with open_session and turns the session into a media::DeviceAddress with
 * address_of. Thumbnails and proxied streams are fetched whole by fetch_data_url and answered as
 * data URLs, the stream URL is only built, and the port and the movie search need no session.
 */
#include "media/media_commands.h"

#include "connection/errors.h"
#include "media/media_requests.h"
#include "media/movie_search.h"
#include "media/scan.h"
#include "shell/args.h"

#include <chrono>

namespace tarvelo {

namespace {

using Session = Guarded<std::optional<SynologyApi>>::Lock;

ErrorOr<Session> open_session(AppState& state)
{
    auto session = state.api->lock();
    if (!*session)
        return std::unexpected(std::string(connection_text::not_connected));
    return session;
}

media::DeviceAddress address_of(SynologyApi const& session)
{
    // An absent sid becomes an empty text.
    return { session.https, session.host, session.port, session.sid.value_or("") };
}

// GET with a client of its own (device certificates accepted); the body as a data URL.
ErrorOr<std::string> fetch_data_url(std::string const& url, std::chrono::seconds timeout, std::string_view fallback_type,
    std::string_view failure)
{
    // A new client is made for each call, with the given time-out and TlsCheck::AcceptAny for the
    // device's certificate.
    http::Client client({ timeout, std::chrono::milliseconds(0), http::TlsCheck::AcceptAny });
    auto response = TRY(client.send({ "GET", url, {}, {} }));
    // Only 2xx passes; e.g. 404 gives the failure prefix followed by media::status_text(404).
    if (response.status < 200 || response.status > 299)
        return std::unexpected(std::string(failure) + media::status_text(response.status));
    // The whole body, already read by send, becomes one data URL typed from the headers or the
    // fallback.
    return media::data_url(media::content_type_of(response.headers, fallback_type), response.body);
}

CommandResult scan(Json const& args, AppState& state, std::string_view command, media::Library library)
{
    auto folder = TRY(args::text(args, command, "folderPath"));
    auto session = TRY(open_session(state));
    // The scan runs with the lock held.
    return Value(TRY(media::scan_library(**session, folder, library)));
}

}

CommandResult media_scan_folder(Json const& args, AppState& state)
{
    return scan(args, state, "media_scan_folder", media::Library::Video);
}

CommandResult audio_scan_folder(Json const& args, AppState& state)
{
    return scan(args, state, "audio_scan_folder", media::Library::Audio);
}

CommandResult media_get_thumbnail_url(Json const& args, AppState& state)
{
    auto path = TRY(args::text(args, "media_get_thumbnail_url", "path"));
    // The session lock is held across the fetch.
    auto session = TRY(open_session(state));
    auto url = media::thumbnail_url(address_of(**session), path, "medium");
    // The fetch gets five seconds, with image/jpeg as the fallback type.
    return Value(Json(TRY(fetch_data_url(url, std::chrono::seconds(5), "image/jpeg", "Thumbnail fetch failed: "))));
}

CommandResult media_get_stream_url(Json const& args, AppState& state)
{
    auto path = TRY(args::text(args, "media_get_stream_url", "path"));
    auto session = TRY(open_session(state));
    auto url = media::download_url(address_of(**session), path);
    // The lock is released once the URL is built, before the JSON value is made.
    session.release();
    return Value(Json(std::move(url)));
}

CommandResult media_proxy_stream(Json const& args, AppState& state)
{
    auto path = TRY(args::text(args, "media_proxy_stream", "path"));
    auto session = TRY(open_session(state));
    auto url = media::download_url(address_of(**session), path);
    session.release(); // the download runs beside other commands
    // The fetch gets up to 120 seconds, and the whole file is held in memory as one data URL.
    return Value(Json(TRY(fetch_data_url(url, std::chrono::seconds(120), "video/mp4", "Download failed: "))));
}

CommandResult get_proxy_port(Json const&, AppState& state)
{
    return Value(Json(static_cast<unsigned>(*state.proxy_port->lock())));
}

CommandResult tmdb_search(Json const& args, AppState&)
{
    auto query = TRY(args::text(args, "tmdb_search", "query"));
    auto year = TRY(args::optional_text(args, "tmdb_search", "year"));
    auto settings = TRY(media::movie_service_settings());
    return Value(TRY(media::search_movie(settings, query, year)));
}

}
