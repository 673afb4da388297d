// The machine's own sources, read inside the test's network namespace (loopback
// only), and the tool runner. Nothing here probes anything.

#include "discovery/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tarvelo::discovery {
namespace {

TEST(DiscoverySystem, InterfaceAddressesIncludeLoopbackAndNoneArePrivateHere)
{
    auto const own = system_own_addresses();
    auto const loopback = parse_ipv4("127.0.0.1").value();
    EXPECT_NE(std::find(own.begin(), own.end(), loopback), own.end());
    // The engine keeps only private addresses, so a loopback-only machine has none.
    EXPECT_TRUE(std::none_of(own.begin(), own.end(), [](Ipv4Address a) { return PrivateNetworks::standard().contains(a); }));
}

TEST(DiscoverySystem, RouteProbeIsAnAddressLiteralSetting)
{
    ::unsetenv("TARVELO_DISCOVERY_ROUTE_PROBE");
    ASSERT_TRUE(route_probe_address());
    EXPECT_FALSE(PrivateNetworks::standard().contains(*route_probe_address()));
    ::setenv("TARVELO_DISCOVERY_ROUTE_PROBE", "198.51.100.4", 1);
    EXPECT_EQ(route_probe_address()->to_string(), "198.51.100.4");
    // A name would need a lookup: it is not used.
    ::setenv("TARVELO_DISCOVERY_ROUTE_PROBE", "example.org", 1);
    EXPECT_FALSE(route_probe_address());
    ::unsetenv("TARVELO_DISCOVERY_ROUTE_PROBE");
}

TEST(DiscoverySystem, ToolsRunWithoutAShellAndTheirOutputIsTaken)
{
    // The argument reaches the program as it is: no shell reads it.
    EXPECT_EQ(run_tool("/bin/echo", "-a"), "-a\n");
    EXPECT_EQ(run_tool("/bin/echo", "$HOME;ls"), "$HOME;ls\n");
    // The exit status is not looked at.
    EXPECT_EQ(run_tool("/bin/false", "-a"), "");
    EXPECT_EQ(run_tool("/nonexistent/ifconfig", "-a"), std::nullopt);
}

}
}
