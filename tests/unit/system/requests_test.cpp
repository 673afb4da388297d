// The system, log and connection requests from their inputs alone.

#include "system/requests.h"

#include <gtest/gtest.h>

namespace tarvelo::system {
namespace {

// What each request sends is pinned on the wire (commands_test.cpp); what the wire
// does not show is that each only reads, so it may go again on a fresh connection.
TEST(SystemRequests, OnlyRead)
{
    struct Case {
        char const* label;
        DsmRequest built;
    };
    Case const cases[] = {
        { "device information", dsm_info() },
        { "utilization", utilization() },
        { "storage", storage() },
        { "packages", packages() },
        { "logs", logs(0, 100, "") },
        { "log status", log_status() },
        { "latest logs", latest_logs() },
        { "connections", connections(7, 3) },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.built.effect, Effect::Reads) << c.label;
}

}
}
