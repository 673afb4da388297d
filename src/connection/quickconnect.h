#pragma once
// QuickConnect: turns a QuickConnect ID into one reachable DSM endpoint.

#include "shell/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo::quickconnect {

struct QuickConnectResult {
    std::string host; // IPv4 literal or host name, no scheme, no port
    std::uint16_t port { 0 };
    bool https { false };
};

bool is_quickconnect(std::string_view text);
std::string extract_id(std::string_view text);

// The whole resolution; blocks the calling task (never the pool) until an endpoint
// is chosen or resolution fails with one of this module's error texts.
ErrorOr<QuickConnectResult> resolve(std::string const& id);

}
