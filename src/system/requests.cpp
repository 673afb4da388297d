/*
 * Builds each read as a value through entry_read, from an API name, a version text and a method,
 * plus optional parameters. Nothing is sent here. Paging numbers become decimal text, so offset 0
 * and limit 100 give "0" and "100".
 */
#include "system/requests.h"

namespace tarvelo::system {

DsmRequest dsm_info()
{
    return entry_read("SYNO.DSM.Info", "2", "getinfo");
}

DsmRequest utilization()
{
    return entry_read("SYNO.Core.System.Utilization", "1", "get");
}

DsmRequest storage()
{
    return entry_read("SYNO.Storage.CGI.Storage", "1", "load_info");
}

DsmRequest packages()
{
    return entry_read("SYNO.Core.Package", "2", "list");
}

DsmRequest logs(std::uint32_t offset, std::uint32_t limit, std::string const& logtype)
{
    auto request = entry_read("SYNO.Core.SyslogClient.Log", "1", "list",
        { { "offset", std::to_string(offset) }, { "limit", std::to_string(limit) } });
    // An empty logtype leaves the parameter out entirely rather than sending it empty.
    if (!logtype.empty())
        request.params["logtype"] = logtype;
    return request;
}

DsmRequest log_status()
{
    return entry_read("SYNO.Core.SyslogClient.Status", "1", "cnt_get");
}

DsmRequest latest_logs()
{
    return entry_read("SYNO.Core.SyslogClient.Status", "1", "latestlog_get");
}

DsmRequest connections(std::uint32_t offset, std::uint32_t limit)
{
    return entry_read("SYNO.Core.CurrentConnection", "1", "list",
        { { "offset", std::to_string(offset) }, { "limit", std::to_string(limit) } });
}

}
