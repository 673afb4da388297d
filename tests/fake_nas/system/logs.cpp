// SYNO.Core.SyslogClient.Log and .Status: the system log, its counts and the
// latest entries.

#include "fake_nas/registry.h"

#include <algorithm>
#include <sstream>

namespace tarvelo::fake {

namespace {

// `logtype` is a comma-separated list of log kinds; "general" (or nothing) is the
// whole system log.
bool wanted(LogEntry const& entry, std::string const& logtype)
{
    if (logtype.empty() || logtype == "general")
        return true;
    // Logtype items are compared as split, with no trimming, and case is ignored on both sides:
    // "System,Connection" matches an entry whose logtype is "system" but not one whose logtype is
    // "Connection " with a trailing space.
    std::stringstream list(logtype);
    for (std::string item; std::getline(list, item, ',');) {
        if (lower(item) == lower(entry.logtype))
            return true;
    }
    return false;
}

// Paging starts at "offset" when given, else at "start", else at 0.
std::int64_t start_of(Call const& call)
{
    return int_param(call, "offset", int_param(call, "start", 0));
}

Json log_list(Call& call)
{
    auto logtype = call.param("logtype");
    Json items = Json::array();
    // The level counts cover only entries that pass the filter, and they are taken before paging,
    // so they describe the whole filtered list rather than the returned page.
    int errors = 0, warnings = 0, infos = 0;
    for (auto const& entry : call.state.system.logs) {
        if (!wanted(entry, logtype))
            continue;
        (entry.level == "err" ? errors : entry.level == "warn" ? warnings
                                                               : infos)++;
        items.push_back({
            { "descr", entry.descr },
            { "level", entry.level },
            { "logtype", entry.logtype },
            { "orginalLogType", lower(entry.logtype) }, // DSM's own spelling
            { "time", entry.time },
            { "who", entry.who },
        });
    }
    // The total is the filtered count before paging, not the size of the page.
    auto total = items.size();
    return ok({
        { "errorCount", errors },
        { "infoCount", infos },
        { "items", page(items, start_of(call), int_param(call, "limit", 50)) },
        { "total", total },
        { "warnCount", warnings },
    });
}

// Counts every log entry whatever its logtype; any level other than "err" or "warn" counts as
// info, "crit" is always 0 and the total is the sum of the three counts.
Json count(Call& call)
{
    int errors = 0, warnings = 0, infos = 0;
    for (auto const& entry : call.state.system.logs)
        (entry.level == "err" ? errors : entry.level == "warn" ? warnings
                                                               : infos)++;
    return ok({ { "crit", 0 }, { "err", errors }, { "info", infos }, { "total", errors + warnings + infos }, { "warn", warnings } });
}

Json latest(Call& call)
{
    Json logs = Json::array();
    // Entries are labelled with the device model when no host name is set.
    auto hostname = call.state.system.device.hostname.value_or(call.state.system.device.model);
    for (auto const& entry : call.state.system.logs) {
        // "2026/12/15 08:30:12" → "2026-12-15", "08:30:12"
        auto date = entry.time.substr(0, std::min<std::size_t>(10, entry.time.size()));
        std::ranges::replace(date, '/', '-');
        auto time = entry.time.size() > 11 ? entry.time.substr(11) : std::string();
        logs.push_back({
            { "fac", entry.who },
            { "host", hostname },
            { "ldate", date },
            { "ltime", time },
            { "msg", entry.descr },
            { "prio", entry.level == "err" ? "err" : entry.level == "warn" ? "warning"
                                                                           : "info" },
            { "prog", entry.logtype },
        });
    }
    // Unlike "list", this answers every entry with no logtype filter, paged the same way.
    return ok({ { "logs", page(logs, start_of(call), int_param(call, "limit", 50)) } });
}

}

void register_logs(Registry& registry)
{
    registry.add("SYNO.Core.SyslogClient.Log", "list", Access::Admin, log_list);
    registry.add("SYNO.Core.SyslogClient.Status", "cnt_get", Access::Admin, count);
    registry.add("SYNO.Core.SyslogClient.Status", "latestlog_get", Access::Admin, latest);
}

}
