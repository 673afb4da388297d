#pragma once
// The DSM requests of the system, log and connection reads, as plain values.

#include "session/request.h"

#include <cstdint>
#include <string>

namespace tarvelo::system {

DsmRequest dsm_info();
DsmRequest utilization();
DsmRequest storage();
DsmRequest packages();

// An empty log type asks for every type, which the device expresses by its absence.
DsmRequest logs(std::uint32_t offset, std::uint32_t limit, std::string const& logtype);
DsmRequest log_status();
DsmRequest latest_logs();

DsmRequest connections(std::uint32_t offset, std::uint32_t limit);

}
