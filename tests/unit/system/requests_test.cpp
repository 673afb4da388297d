// What each system, log and connection request carries, from its inputs alone.

#include "system/requests.h"

#include <gtest/gtest.h>

namespace tarvelo::system {
namespace {

TEST(SystemRequests, AreReadsOfTheirApiVersionMethodAndParameters)
{
    struct Case {
        char const* label;
        DsmRequest built;
        DsmParameters parameters;
    };
    Case const cases[] = {
        { "device information", dsm_info(), { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } } },
        { "utilization", utilization(), { { "api", "SYNO.Core.System.Utilization" }, { "version", "1" }, { "method", "get" } } },
        { "storage", storage(), { { "api", "SYNO.Storage.CGI.Storage" }, { "version", "1" }, { "method", "load_info" } } },
        { "packages", packages(), { { "api", "SYNO.Core.Package" }, { "version", "2" }, { "method", "list" } } },
        { "logs", logs(4294967295u, 0, "connection & more"),
            { { "api", "SYNO.Core.SyslogClient.Log" }, { "version", "1" }, { "method", "list" }, { "offset", "4294967295" }, { "limit", "0" },
                { "logtype", "connection & more" } } },
        { "logs of every type", logs(0, 100, ""),
            { { "api", "SYNO.Core.SyslogClient.Log" }, { "version", "1" }, { "method", "list" }, { "offset", "0" }, { "limit", "100" } } },
        { "log status", log_status(), { { "api", "SYNO.Core.SyslogClient.Status" }, { "version", "1" }, { "method", "cnt_get" } } },
        { "latest logs", latest_logs(), { { "api", "SYNO.Core.SyslogClient.Status" }, { "version", "1" }, { "method", "latestlog_get" } } },
        { "connections", connections(7, 3),
            { { "api", "SYNO.Core.CurrentConnection" }, { "version", "1" }, { "method", "list" }, { "offset", "7" }, { "limit", "3" } } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.built, (DsmRequest { "entry.cgi", c.parameters, Effect::Reads, Verb::Get })) << c.label;
}

}
}
