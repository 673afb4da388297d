/*
 * Fetches one reply through Client::stream into memory, bounded by a byte limit, and answers it as
 * a base64 data URL. The head callback records status and type and refuses an announced length
 * past the limit; the chunk callback appends within the limit and stops on a refused status or
 * overflow.
 */
#include "platform/data_url.h"

#include "base/base64.h"

#include <algorithm>
#include <optional>

namespace tarvelo::http {

namespace {

bool is_success(long status)
{
    return status >= 200 && status <= 299;
}

}

std::string data_url(std::string_view type, std::string_view body)
{
    return "data:" + std::string(type) + ";base64," + base64::encode(body);
}

std::string content_type_of(Headers const& headers, std::string_view fallback)
{
    auto const* type = find_header(headers, "Content-Type");
    if (!type)
        return std::string(fallback);
    bool visible = std::ranges::all_of(*type, [](unsigned char c) { return c == '\t' || (c >= 0x20 && c < 0x7F); });
    return visible ? *type : std::string(fallback);
}

std::expected<std::string, FetchFailure> fetch_data_url(Client const& client, Request const& request, std::size_t limit,
    std::string_view fallback_type)
{
    std::optional<long> status;
    std::string type;
    std::string body;
    bool too_large = false;
    auto outcome = client.stream(
        request,
        [&](long code, Headers const& headers) {
            status = code;
            too_large = is_success(code) && !make_room_for_announced_body(body, headers, limit);
            type = content_type_of(headers, fallback_type);
        },
        [&](std::string_view chunk) {
            // Returning false stops the transfer, so a refused reply's body is not read.
            if (!is_success(*status))
                return false;
            too_large = too_large || !append_within_limit(body, chunk, limit);
            return !too_large;
        });
    // Overflow is checked first, so it is reported as Body with the limit's text whatever the
    // transfer's own result.
    if (too_large)
        return std::unexpected(FetchFailure { FetchFailure::Stage::Body, 0, reply_too_large_text(limit) });
    if (status && !is_success(*status))
        return std::unexpected(FetchFailure { FetchFailure::Stage::Status, *status, {} });
    // No head means no reply came, so the stage is Unsent.
    if (!outcome)
        return std::unexpected(FetchFailure { status ? FetchFailure::Stage::Body : FetchFailure::Stage::Unsent, 0, std::move(outcome.error()) });
    return data_url(type, body);
}

}
