#pragma once
// Fetching one thumbnail outside the session lock and answering it as a data URL.

#include "base/result.h"
#include "platform/http_client.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace tarvelo::photos {

// The most a thumbnail's body may hold: the largest size a device makes is a picture
// of about 1,280 pixels, a few hundred KB.
inline constexpr std::size_t thumbnail_limit = std::size_t(16) << 20;

// GETs `url` through `client` (`timeout` for the whole request: the state's
// `thumbnail_times.photo`, 20 s), with X-SYNO-TOKEN when a
// token is given, and answers "data:{type};base64,{data}". The session's client is
// meant: its kept-alive connections and TLS sessions spare each picture a handshake.
// Failures: "Thumbnail request failed: {e}" when the request cannot be sent,
// "Thumbnail request failed: {status} {reason}" for a status outside 200 to 299,
// and the client's text alone when the body cannot be read or passes
// `thumbnail_limit` ("reply larger than 16 MiB").
ErrorOr<std::string> fetch_thumbnail(http::Client const& client, std::string const& url, std::optional<std::string> const& synotoken,
    std::chrono::milliseconds timeout);

}
