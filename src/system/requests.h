#pragma once
// The DSM requests of the system, log and connection reads, as plain values.

#include "session/request.h"

#include <cstdint>
#include <string>

namespace tarvelo::system_requests {

inline DsmRequest dsm_info() { return entry_read("SYNO.DSM.Info", "2", "getinfo"); }
inline DsmRequest utilization() { return entry_read("SYNO.Core.System.Utilization", "1", "get"); }
inline DsmRequest storage() { return entry_read("SYNO.Storage.CGI.Storage", "1", "load_info"); }
inline DsmRequest packages() { return entry_read("SYNO.Core.Package", "2", "list"); }

// An empty log type asks for every type, which the device expresses by its absence.
inline DsmRequest logs(std::uint32_t offset, std::uint32_t limit, std::string const& logtype)
{
    auto request = entry_read("SYNO.Core.SyslogClient.Log", "1", "list",
        { { "offset", std::to_string(offset) }, { "limit", std::to_string(limit) } });
    if (!logtype.empty())
        request.params["logtype"] = logtype;
    return request;
}

inline DsmRequest log_status() { return entry_read("SYNO.Core.SyslogClient.Status", "1", "cnt_get"); }
inline DsmRequest latest_logs() { return entry_read("SYNO.Core.SyslogClient.Status", "1", "latestlog_get"); }

inline DsmRequest connections(std::uint32_t offset, std::uint32_t limit)
{
    return entry_read("SYNO.Core.CurrentConnection", "1", "list",
        { { "offset", std::to_string(offset) }, { "limit", std::to_string(limit) } });
}

}
