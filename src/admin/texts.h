#pragma once
// The texts of the administration commands.

#include "base/result.h"

#include <cstdint>
#include <string>

namespace tarvelo::admin::texts {

// docker_restart's end when the device did not confirm the stop: the reply in compact JSON.
inline std::string failed_to_stop(Json const& stop_reply)
{
    return "Failed to stop container: " + stop_reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Why user_quota_set refuses a quota whose byte count passes 64 bits.
inline std::string quota_too_large(std::uint64_t quota_mb, std::uint64_t largest_mb)
{
    return std::to_string(quota_mb) + " MiB is more than 64 bits of bytes hold (at most " + std::to_string(largest_mb) + ")";
}

}
