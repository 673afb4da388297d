#pragma once
// Where a signed-in device answers: its address, scheme and session id, and the Web
// API URLs built from them. One value serves every URL a family hands out or fetches
// outside the session client (download links, thumbnails) and the media proxy's target.

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

struct DeviceAddress {
    std::string host;
    std::uint16_t port { 5001 };
    bool https { true };
    std::optional<std::string> sid; // none when the session holds none
    // The fingerprint of the device certificate the session holds the device to
    // (http::certificate_fingerprint); none over plain HTTP. Every client that talks to
    // the device with this session's id refuses any other certificate.
    std::optional<std::string> certificate_sha256 {};

    bool operator==(DeviceAddress const&) const = default;
};

// "{scheme}://{host}:{port}/webapi/{script}", the host as it is.
std::string webapi_url(DeviceAddress const& device, std::string_view script);

// The same URL read as an absolute URL and written back as URLs are serialised (ASCII
// letters of the host in lower case, an address in brackets kept in brackets, the
// scheme's default port left out), or the reason the host forms no URL ("empty host",
// "invalid domain character", ...).
ErrorOr<std::string> serialised_webapi_url(DeviceAddress const& device, std::string_view script);

}
