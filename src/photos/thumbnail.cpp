/*
 * Fetches one thumbnail as a data URL, adding the token header when one is given, and turns the
 * fetch's failure stage into the answer text. Unsent requests and bad statuses get the
 * thumbnail_request_failed prefix, while body failures pass the client's text alone.
 */
#include "photos/thumbnail.h"

#include "photos/texts.h"
#include "platform/data_url.h"

#include <chrono>

namespace tarvelo::photos {

ErrorOr<std::string> fetch_thumbnail(http::Client const& client, std::string const& url, std::optional<std::string> const& synotoken,
    std::chrono::milliseconds timeout)
{
    http::Request request { "GET", url, {}, "", timeout };
    if (synotoken)
        request.headers.emplace_back("X-SYNO-TOKEN", *synotoken);
    // thumbnail_limit caps the body at 16 MiB.
    auto fetched = http::fetch_data_url(client, request, thumbnail_limit, "image/jpeg");
    if (fetched)
        return std::move(*fetched);
    auto& failure = fetched.error();
    switch (failure.stage) {
    case http::FetchFailure::Stage::Unsent:
        return std::unexpected(texts::thumbnail_request_failed + failure.text);
    case http::FetchFailure::Stage::Status:
        return std::unexpected(texts::thumbnail_request_failed + http::status_text(failure.status));
    case http::FetchFailure::Stage::Body:
        break;
    }
    return std::unexpected(std::move(failure.text));
}

}
