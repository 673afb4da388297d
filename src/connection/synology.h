#pragma once
// The DSM Web API session client: one per signed-in device.

#include <cstdint>
#include <optional>
#include <string>

namespace tarvelo {

class SynologyApi {
public:
    std::string host;
    std::string session_name { "Core" };
    std::optional<std::string> sid;
    std::optional<std::string> synotoken;
    std::uint16_t port { 5001 };
    bool https { true };
};

}
