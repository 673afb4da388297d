#pragma once
// A picture or file fetched with one GET and answered as a data URL, for the page to
// show without a second request.

#include "platform/http_client.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace tarvelo::http {

// "data:{type};base64,{body in standard Base64}"
std::string data_url(std::string_view type, std::string_view body);

// The reply's first Content-Type when it is made of visible ASCII and tabs only (an
// empty value stays empty), else `fallback`.
std::string content_type_of(Headers const& headers, std::string_view fallback);

// Why a fetch gave no data URL, for the caller to word.
struct FetchFailure {
    enum class Stage {
        Unsent, // no reply head came: `text` is the client's
        Status, // the reply's status is outside 200 to 299: `status`
        Body,   // the body could not be read whole or passed the limit: `text` is the client's
    };
    Stage stage { Stage::Unsent };
    long status { 0 };
    std::string text;
};

// Sends `request` through `client` and answers its body as a data URL typed by
// `content_type_of(headers, fallback_type)`. The body is kept whole in memory, so it
// is bounded: a head that announces more than `limit` bytes is refused before its body
// is read, a body that grows past it when it does ("reply larger than ..."). The body
// of a refusal is not read.
std::expected<std::string, FetchFailure> fetch_data_url(Client const& client, Request const& request, std::size_t limit,
    std::string_view fallback_type);

}
