#include "photos/thumbnail.h"

#include "base/base64.h"
#include "platform/http_client.h"

#include <chrono>
#include <map>

namespace tarvelo::photos {

std::string_view reason_phrase(long status)
{
    static std::map<long, std::string_view> const phrases {
        { 100, "Continue" }, { 101, "Switching Protocols" }, { 102, "Processing" }, { 103, "Early Hints" }, { 200, "OK" },
        { 201, "Created" }, { 202, "Accepted" }, { 203, "Non Authoritative Information" }, { 204, "No Content" },
        { 205, "Reset Content" }, { 206, "Partial Content" }, { 207, "Multi-Status" }, { 208, "Already Reported" },
        { 226, "IM Used" }, { 300, "Multiple Choices" }, { 301, "Moved Permanently" }, { 302, "Found" }, { 303, "See Other" },
        { 304, "Not Modified" }, { 305, "Use Proxy" }, { 307, "Temporary Redirect" }, { 308, "Permanent Redirect" },
        { 400, "Bad Request" }, { 401, "Unauthorized" }, { 402, "Payment Required" }, { 403, "Forbidden" }, { 404, "Not Found" },
        { 405, "Method Not Allowed" }, { 406, "Not Acceptable" }, { 407, "Proxy Authentication Required" },
        { 408, "Request Timeout" }, { 409, "Conflict" }, { 410, "Gone" }, { 411, "Length Required" },
        { 412, "Precondition Failed" }, { 413, "Payload Too Large" }, { 414, "URI Too Long" },
        { 415, "Unsupported Media Type" }, { 416, "Range Not Satisfiable" }, { 417, "Expectation Failed" },
        { 418, "I'm a teapot" }, { 421, "Misdirected Request" }, { 422, "Unprocessable Entity" }, { 423, "Locked" },
        { 424, "Failed Dependency" }, { 426, "Upgrade Required" }, { 428, "Precondition Required" },
        { 429, "Too Many Requests" }, { 431, "Request Header Fields Too Large" }, { 451, "Unavailable For Legal Reasons" },
        { 500, "Internal Server Error" }, { 501, "Not Implemented" }, { 502, "Bad Gateway" }, { 503, "Service Unavailable" },
        { 504, "Gateway Timeout" }, { 505, "HTTP Version Not Supported" }, { 506, "Variant Also Negotiates" },
        { 507, "Insufficient Storage" }, { 508, "Loop Detected" }, { 510, "Not Extended" },
        { 511, "Network Authentication Required" },
    };
    auto found = phrases.find(status);
    return found == phrases.end() ? std::string_view("<unknown status code>") : found->second;
}

namespace {

// Visible ASCII and tabs only; anything else makes the type unusable.
bool is_printable_header(std::string_view value)
{
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E))
            return false;
    }
    return true;
}

}

ErrorOr<std::string> fetch_thumbnail(http::Client const& client, std::string const& url, std::optional<std::string> const& synotoken)
{
    http::Request request { "GET", url, {}, "", std::chrono::seconds(20) };
    if (synotoken)
        request.headers.emplace_back("X-SYNO-TOKEN", *synotoken);
    std::optional<long> status;
    std::optional<std::string> content_type;
    std::string body;
    bool too_large = false; // the body is buffered whole, so it has a bound
    auto outcome = client.stream(
        request,
        [&](long code, http::Headers const& headers) {
            status = code;
            too_large = code >= 200 && code <= 299 && !http::make_room_for_announced_body(body, headers, thumbnail_limit);
            for (auto const& [name, value] : headers) {
                if (name.size() == 12 && std::equal(name.begin(), name.end(), "content-type", [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
                    content_type = value;
                    break;
                }
            }
        },
        [&](std::string_view chunk) {
            if (*status < 200 || *status > 299)
                return false;
            too_large = too_large || !http::append_within_limit(body, chunk, thumbnail_limit);
            return !too_large;
        });
    if (too_large)
        return std::unexpected(http::reply_too_large_text(thumbnail_limit));
    if (status && (*status < 200 || *status > 299))
        return std::unexpected("Thumbnail request failed: " + std::to_string(*status) + " " + std::string(reason_phrase(*status)));
    if (!outcome) {
        if (!status)
            return std::unexpected("Thumbnail request failed: " + outcome.error());
        return std::unexpected(outcome.error());
    }
    auto type = content_type && is_printable_header(*content_type) ? *content_type : std::string("image/jpeg");
    return "data:" + type + ";base64," + base64::encode(body);
}

}
