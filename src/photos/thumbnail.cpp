#include "photos/thumbnail.h"

#include "platform/data_url.h"

#include <chrono>

namespace tarvelo::photos {

ErrorOr<std::string> fetch_thumbnail(http::Client const& client, std::string const& url, std::optional<std::string> const& synotoken)
{
    http::Request request { "GET", url, {}, "", std::chrono::seconds(20) };
    if (synotoken)
        request.headers.emplace_back("X-SYNO-TOKEN", *synotoken);
    auto fetched = http::fetch_data_url(client, request, thumbnail_limit, "image/jpeg");
    if (fetched)
        return std::move(*fetched);
    auto& failure = fetched.error();
    switch (failure.stage) {
    case http::FetchFailure::Stage::Unsent:
        return std::unexpected("Thumbnail request failed: " + failure.text);
    case http::FetchFailure::Stage::Status:
        return std::unexpected("Thumbnail request failed: " + http::status_text(failure.status));
    case http::FetchFailure::Stage::Body:
        break;
    }
    return std::unexpected(std::move(failure.text));
}

}
