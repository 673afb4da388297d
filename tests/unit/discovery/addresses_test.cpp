// Address sources: the token rule, the interface-listing line rule and the scan plan,
// against the listings that real tools print (fixtures/).

#include "discovery/addresses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvelo::discovery {
namespace {

// Builds the path from __FILE__, so the fixtures folder next to this source is found whatever the
// working directory is. A file that cannot be opened records a failure but does not stop the test,
// which then compares against whatever was read.
std::string fixture(char const* name)
{
    auto const path = std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
    // Binary mode keeps the bytes as they are, so the CRLF line ends of the Linux listing reach
    // the parser unchanged.
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Keeps order and repeats, so an expectation can be compared as readable dotted text and a failure
// prints the addresses.
std::vector<std::string> texts(std::vector<Ipv4Address> const& addresses)
{
    std::vector<std::string> result;
    result.reserve(addresses.size());
    for (auto const address : addresses)
        result.push_back(address.to_string());
    return result;
}

// Only for literals the test knows to be valid. A bad one records a failure and yields a default
// address, so the test can go on.
Ipv4Address address(char const* text)
{
    auto parsed = parse_ipv4(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(Ipv4Address {});
}

TEST(DiscoveryAddresses, Ipv4LiteralsAreFourDecimalNumbersUpTo255)
{
    struct Case {
        char const* text;
        bool valid;
    } const cases[] = {
        { "192.168.1.23", true },
        { "0.0.0.0", true },
        { "255.255.255.255", true },
        { "256.1.1.1", false },
        { "1.2.3", false },
        { "1.2.3.4.5", false },
        { "1..2.3", false },
        { "01.2.3.4", false },
        { "1.2.3.4 ", false },
        { "+1.2.3.4", false },
        { "1.2.3.-4", false },
        { "0x7f.0.0.1", false },
        { "1.2.3.1000", false },
        { "", false },
        { "...", false },
    };
    // A valid literal must also print back exactly as written, which shows that all four numbers
    // were kept in order. Leading zeros, signs, hexadecimal, a trailing blank and a fifth part are
    // all refused.
    for (auto const& c : cases) {
        auto const parsed = parse_ipv4(c.text);
        EXPECT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->to_string(), c.text);
        }
    }
}

TEST(DiscoveryAddresses, TokensKeepPrivateAddressesInOrderWithRepeats)
{
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    } const cases[] = {
        { "? (192.168.1.1) at 0:11:32:aa:bb:cc on en0", { "192.168.1.1" } },
        { "inet addr:10.1.2.3  Bcast:10.1.2.255,", { "10.1.2.3", "10.1.2.255" } },
        { "x192.168.0.1y", { "192.168.0.1" } },
        { "[10.0.0.3]", { "10.0.0.3" } },
        { "10.0.0.7 10.0.0.7", { "10.0.0.7", "10.0.0.7" } },
        { "172.15.255.255 172.16.0.0 172.31.255.255 172.32.0.0", { "172.16.0.0", "172.31.255.255" } },
        { "1.2.3.4 8.8.8.8 127.0.0.1 169.254.1.1 224.0.0.251", {} },
        // Unicode white space separates like a blank; an invalid byte is only noise.
        { "10.0.0.1\u00a010.0.0.2\u300010.0.0.3", { "10.0.0.1", "10.0.0.2", "10.0.0.3" } },
        { "10.0.0.4\xff", { "10.0.0.4" } },
        // Dots survive the trim, and "/" does not split, so these are not addresses.
        { "-10.0.0.6.", {} },
        { "10.0.0.5/24", {} },
        { "192.168.1.256 192.168.01.1 10.0.0 10.0.0.1.5", {} },
        { "", {} },
    };
    // Every case uses the standard private networks, so public, loopback, link-local and multicast
    // addresses give nothing.
    for (auto const& c : cases)
        EXPECT_EQ(texts(parse_ipv4_tokens(c.text, PrivateNetworks::standard())), c.expected) << c.text;
}

// Here each fixture goes through the line rule, unlike the neighbour tables below, which go
// through the token rule.
TEST(DiscoveryAddresses, InterfaceListingsYieldInetLinesOnly)
{
    struct Case {
        char const* fixture_name;
        std::vector<std::string> expected;
    } const cases[] = {
        // The broadcast and point-to-point peer count like any address on the line;
        // hexadecimal netmasks and the public and loopback addresses do not.
        { "ifconfig_macos.txt", { "192.168.1.23", "192.168.1.255", "10.8.0.6", "10.8.0.5" } },
        // Line ends in CRLF; "inet6addr" is not an inet line.
        { "ifconfig_linux.txt", { "172.20.4.9", "172.20.15.255", "172.17.0.1", "172.17.255.255" } },
        { "ifconfig_linux_old.txt", { "10.0.7.15", "10.0.7.255" } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(texts(parse_interface_listing(fixture(c.fixture_name), PrivateNetworks::standard())), c.expected)
            << c.fixture_name;
}

TEST(DiscoveryAddresses, NeighbourTablesYieldTheirPrivateAddressesInOrder)
{
    EXPECT_EQ(texts(parse_ipv4_tokens(fixture("arp_macos.txt"), PrivateNetworks::standard())),
        (std::vector<std::string> { "192.168.1.1", "192.168.1.20", "192.168.1.255", "10.0.5.7", "192.168.1.1" }));
    EXPECT_EQ(texts(parse_ipv4_tokens(fixture("proc_net_arp.txt"), PrivateNetworks::standard())),
        (std::vector<std::string> { "192.168.1.1", "172.31.255.254", "10.0.5.7" }));
}

TEST(DiscoveryAddresses, PrivatePrefixesFromText)
{
    auto const loopback = PrivateNetworks::from_prefixes({ "127.0.0.0/8", "198.51.100.7/32" });
    ASSERT_TRUE(loopback) << loopback.error();
    EXPECT_TRUE(loopback->contains(address("127.200.3.4")));
    EXPECT_TRUE(loopback->contains(address("198.51.100.7")));
    EXPECT_FALSE(loopback->contains(address("198.51.100.8")));
    EXPECT_FALSE(loopback->contains(address("192.168.1.1")));
    // Host bits in the prefix are ignored, as routing tables do.
    auto const wide = PrivateNetworks::from_prefixes({ "10.9.9.9/8" });
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->contains(address("10.0.0.1")));

    // Each of these is refused: no length, a length above 32, an empty length, a name in place of
    // an address, text after the length, and no address.
    for (char const* bad : { "127.0.0.0", "127.0.0.0/33", "127.0.0.0/", "localhost/8", "127.0.0.0/8x", "/8" })
        EXPECT_FALSE(PrivateNetworks::from_prefixes({ bad })) << bad;
}

TEST(DiscoveryAddresses, ScanPlanCoversEachOwnSubnetAndEveryNeighbourAlone)
{
    // Builds prefix plus x for each x from first to last, leaving out skipped. The default of -1
    // leaves out nothing, because x starts at 1. For example, range("192.168.1.", 1, 254, 23)
    // gives the 253 hosts .1 to .254 without .23.
    auto range = [](char const* prefix, int first, int last, int skipped = -1) {
        std::vector<std::string> hosts;
        for (int x = first; x <= last; ++x) {
            if (x != skipped)
                hosts.push_back(prefix + std::to_string(x));
        }
        return hosts;
    };
    // Takes a by value and appends b to that copy, so the case table can build its lists inline.
    auto join = [](std::vector<std::string> a, std::vector<std::string> const& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    // Each case gives the own and neighbour literals, the expected subnet texts, and every host to
    // probe in order.
    struct Case {
        char const* name;
        std::vector<char const*> own;
        std::vector<char const*> neighbours;
        std::vector<std::string> subnets;
        std::vector<std::string> hosts;
    } const cases[] = {
        { "one address", { "192.168.1.23" }, {}, { "192.168.1.0/24" }, range("192.168.1.", 1, 254, 23) },
        // The broadcast address's own exclusion removes nothing and undoes the first one's.
        { "address and broadcast", { "192.168.1.23", "192.168.1.255" }, {}, { "192.168.1.0/24" }, range("192.168.1.", 1, 254) },
        { "neighbour elsewhere", { "192.168.1.23" }, { "10.0.5.7", "192.168.1.40", "10.0.5.7" }, { "192.168.1.0/24" },
            join({ "10.0.5.7" }, range("192.168.1.", 1, 254, 23)) },
        // A neighbour is not compared with the own addresses: the own address is probed too.
        { "neighbour is the own address", { "192.168.1.23" }, { "192.168.1.23" }, { "192.168.1.0/24" }, range("192.168.1.", 1, 254) },
        // Subnets in text order, hosts in numeric order.
        { "two subnets", { "192.168.9.5", "192.168.10.5" }, {}, { "192.168.10.0/24", "192.168.9.0/24" },
            join(range("192.168.9.", 1, 254, 5), range("192.168.10.", 1, 254, 5)) },
    };
    for (auto const& c : cases) {
        std::vector<Ipv4Address> own, neighbours;
        for (auto const* text : c.own)
            own.push_back(address(text));
        for (auto const* text : c.neighbours)
            neighbours.push_back(address(text));
        auto const plan = plan_scan(sorted_unique(own), neighbours);
        EXPECT_EQ(plan.scanned_subnets, c.subnets) << c.name;
        EXPECT_EQ(texts(plan.hosts), c.hosts) << c.name;
    }
}

}
}
