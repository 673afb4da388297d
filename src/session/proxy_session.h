#pragma once
// The device that the loopback media proxy relays from; written whole at each sign-in.

#include <cstdint>
#include <string>

namespace tarvelo {

struct ProxySession {
    std::string host;
    std::uint16_t port { 0 };
    bool https { false };
    std::string sid; // empty when the session holds no session id

    bool operator==(ProxySession const&) const = default;
};

}
