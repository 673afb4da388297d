#pragma once
// Every text the media commands, the library scan, the movie search and the media
// proxy answer or write, used exactly.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvelo::media {

// Failures of a device fetch answered as a data URL, before the status ("404 Not Found").
inline constexpr char const* thumbnail_failed = "Thumbnail fetch failed: ";
inline constexpr char const* download_failed = "Download failed: ";

// "Scan stopped: the folder tree is deeper than {depth} levels"
inline std::string scan_too_deep_text(std::size_t depth)
{
    return "Scan stopped: the folder tree is deeper than " + std::to_string(depth) + " levels";
}

// "Scan stopped: the folder tree holds more than {folders} folders"
inline std::string scan_too_large_text(std::size_t folders)
{
    return "Scan stopped: the folder tree holds more than " + std::to_string(folders) + " folders";
}

inline constexpr char const* movie_search_without_key = "Movie search is off: no API key is set (TARVELO_TMDB_API_KEY)";
inline constexpr char const* movie_search_bad_key = "Movie search is off: TARVELO_TMDB_API_KEY must be 32 lower-case hexadecimal digits";
inline constexpr char const* movie_search_bad_host = "Movie search is off: TARVELO_TMDB_HOST must be a host name with an optional port";
// Followed by the reader's description, without the text it quoted.
inline constexpr char const* movie_reply_not_json = "The movie service's reply is not JSON: ";

// The proxy's plain-text reply bodies.
inline constexpr char const* proxy_forbidden = "Forbidden";
inline constexpr char const* proxy_not_connected = "Not connected";
inline constexpr char const* proxy_no_thumbnail = "No thumbnail";
inline constexpr char const* proxy_error = "Proxy error: "; // followed by the client's text

// "[Tarvelo Pro] Media proxy started on http://localhost:{port}"
inline std::string proxy_started_line(std::uint16_t port)
{
    return "[Tarvelo Pro] Media proxy started on http://localhost:" + std::to_string(port);
}

}
