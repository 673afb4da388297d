/*
 * Builds what the media code sends to the device and reads from its replies: File Station listing
 * requests and URLs, extension checks against the video and audio lists, a checked Content-Type,
 * Base64 data URLs and status texts. Every device URL starts from entry_url, which joins the
 * scheme, host, port and entry script. Paths and sizes are percent-encoded, while the session id
 * is appended as given. Each function depends only on its arguments and keeps no state.
 */
#include "media/media_requests.h"

#include "base/base64.h"
#include "base/url.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tarvelo::media {

DsmRequest folder_listing(std::string const& folder, std::uint32_t limit)
{
    // The offset is always 0, so a folder holding more than `limit` entries yields only its first
    // `limit` in name order. The additional members are passed as one JSON array text.
    return entry_read("SYNO.FileStation.List", "2", "list",
        {
            { "folder_path", folder },
            { "offset", "0" },
            { "limit", std::to_string(limit) },
            { "sort_by", "name" },
            { "sort_direction", "asc" },
            { "additional", R"(["size","time","type","perm","owner","real_path"])" },
        });
}

namespace {

// Matching is exact, so every entry is lower-case and an extension must be lower-cased before
// lookup, as extension_of does.
constexpr std::array<std::string_view, 13> video_extensions { "mp4", "mkv", "avi", "mov", "wmv", "flv", "m4v", "mpg", "3gp", "ogv", "webm", "mpeg", "ts" };
constexpr std::array<std::string_view, 12> audio_extensions { "mp3", "aac", "ogg", "m4a", "wav", "wma", "ape", "dsf", "flac", "opus", "alac", "aiff" };

std::string entry_url(DeviceAddress const& device)
{
    return std::string(device.https ? "https" : "http") + "://" + device.host + ":" + std::to_string(device.port) + "/webapi/entry.cgi";
}

bool same_name(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so std::equal never reads past the end of `b`. The comparison
    // ignores ASCII case only, as header names need.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // Casting to unsigned char keeps std::tolower away from negative values, which would be
        // undefined.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The registered reason phrases of HTTP status codes.
constexpr std::pair<long, std::string_view> reason_phrases[] = {
    { 100, "Continue" }, { 101, "Switching Protocols" }, { 102, "Processing" }, { 103, "Early Hints" },
    { 200, "OK" }, { 201, "Created" }, { 202, "Accepted" }, { 203, "Non Authoritative Information" }, { 204, "No Content" },
    { 205, "Reset Content" }, { 206, "Partial Content" }, { 207, "Multi-Status" }, { 208, "Already Reported" }, { 226, "IM Used" },
    { 300, "Multiple Choices" }, { 301, "Moved Permanently" }, { 302, "Found" }, { 303, "See Other" }, { 304, "Not Modified" },
    { 305, "Use Proxy" }, { 307, "Temporary Redirect" }, { 308, "Permanent Redirect" },
    { 400, "Bad Request" }, { 401, "Unauthorized" }, { 402, "Payment Required" }, { 403, "Forbidden" }, { 404, "Not Found" },
    { 405, "Method Not Allowed" }, { 406, "Not Acceptable" }, { 407, "Proxy Authentication Required" }, { 408, "Request Timeout" },
    { 409, "Conflict" }, { 410, "Gone" }, { 411, "Length Required" }, { 412, "Precondition Failed" }, { 413, "Payload Too Large" },
    { 414, "URI Too Long" }, { 415, "Unsupported Media Type" }, { 416, "Range Not Satisfiable" }, { 417, "Expectation Failed" },
    { 418, "I'm a teapot" }, { 421, "Misdirected Request" }, { 422, "Unprocessable Entity" }, { 423, "Locked" },
    { 424, "Failed Dependency" }, { 426, "Upgrade Required" }, { 428, "Precondition Required" }, { 429, "Too Many Requests" },
    { 431, "Request Header Fields Too Large" }, { 451, "Unavailable For Legal Reasons" },
    { 500, "Internal Server Error" }, { 501, "Not Implemented" }, { 502, "Bad Gateway" }, { 503, "Service Unavailable" },
    { 504, "Gateway Timeout" }, { 505, "HTTP Version Not Supported" }, { 506, "Variant Also Negotiates" },
    { 507, "Insufficient Storage" }, { 508, "Loop Detected" }, { 510, "Not Extended" }, { 511, "Network Authentication Required" },
};

}

std::string extension_of(std::string_view name)
{
    auto dot = name.rfind('.');
    // "Movie.MKV" gives "mkv", "README" gives "readme", "clip." gives "" and ".mp4" gives "mp4".
    std::string extension(dot == std::string_view::npos ? name : name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool in_library(std::string_view extension, Library library)
{
    auto matches = [&](auto const& list) { return std::ranges::find(list, extension) != list.end(); };
    // Any library other than Video falls to the audio list.
    return library == Library::Video ? matches(video_extensions) : matches(audio_extensions);
}

std::string thumbnail_url(DeviceAddress const& device, std::string_view path, std::string_view size)
{
    // Percent-encoding the path keeps its spaces, "&" and "#" from ending or splitting the query.
    return entry_url(device) + "?api=SYNO.FileStation.Thumb&version=2&method=get&path=" + url::percent_encode(path)
        + "&size=" + url::percent_encode(size) + "&_sid=" + device.sid;
}

std::string download_url(DeviceAddress const& device, std::string_view path)
{
    return entry_url(device) + "?api=SYNO.FileStation.Download&version=2&method=download&path=" + url::percent_encode(path)
        + "&_sid=" + device.sid;
}

std::string content_type_of(http::Headers const& headers, std::string_view fallback)
{
    // Only the first Content-Type header decides; any later one is never read.
    for (auto const& [name, value] : headers) {
        if (!same_name(name, "Content-Type"))
            continue;
        // Visible means a tab or a byte from 0x20 to 0x7E. "image/jpeg" passes, while a value
        // holding CR, LF or a byte of 0x80 or more gives the fallback. An empty value passes
        // all_of and is returned empty.
        bool visible = std::ranges::all_of(value, [](unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7F); });
        return visible ? value : std::string(fallback);
    }
    return std::string(fallback);
}

std::string data_url(std::string_view type, std::string_view body)
{
    // For example, type "image/jpeg" and body "abc" give "data:image/jpeg;base64,YWJj".
    return "data:" + std::string(type) + ";base64," + base64::encode(body);
}

std::string status_text(long code)
{
    // A linear scan of the table: 404 gives "404 Not Found", and 599, which is not listed, gives
    // "599 <unknown status code>".
    for (auto const& [known, phrase] : reason_phrases) {
        if (known == code)
            return std::to_string(code) + " " + std::string(phrase);
    }
    return std::to_string(code) + " <unknown status code>";
}

}
