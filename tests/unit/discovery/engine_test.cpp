// The discovery run with an injected probe: which probes start and in what order,
// the probe limit, the merge of outcomes and the order of the reply.

#include "discovery/discovery.h"
#include "discovery/texts.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace tarvelo::discovery {
namespace {

// value() throws on a bad literal; every text given here is valid.
std::vector<Ipv4Address> addresses(std::vector<char const*> const& texts)
{
    std::vector<Ipv4Address> result;
    result.reserve(texts.size());
    for (auto const* text : texts)
        result.push_back(parse_ipv4(text).value());
    return result;
}

// The sources return fixed lists captured by value. The private networks and options keep their
// defaults, under which 192.168 and 10 addresses are private and the loopback and public ones in
// the first test are not.
DiscoverySetup setup_with(std::vector<char const*> const& own, std::vector<char const*> const& neighbours = {})
{
    DiscoverySetup setup;
    setup.sources.own_addresses = [own = addresses(own)] { return own; };
    setup.sources.neighbour_addresses = [neighbours = addresses(neighbours)] { return neighbours; };
    return setup;
}

// Builds the entry through the same describe_device and read_info_reply that real probes use. The
// transport picks the port, 5001 for HTTPS and 5000 for HTTP, and the name goes in as server_name.
DiscoveredNas device(std::string const& host, Transport transport, std::string const& name = "nas")
{
    std::uint16_t const port = transport == Transport::Https ? 5001 : 5000;
    return describe_device(host, port, transport, read_info_reply(R"({"server_name":")" + name + R"("})"));
}

TEST(DiscoveryEngine, NoOwnPrivateAddressFails)
{
    bool probed = false;
    auto const probe = [&](ProbeTarget const&) -> std::optional<DiscoveredNas> {
        probed = true;
        return std::nullopt;
    };
    // Both a list of only non-private addresses and an empty list must fail with the same message,
    // before any probe starts.
    for (auto const& own : { std::vector<char const*> { "127.0.0.1", "203.0.113.7" }, std::vector<char const*> {} }) {
        auto const outcome = discover(setup_with(own, { "192.168.1.1" }), probe);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "No active private local-network interface was found.");
    }
    EXPECT_FALSE(probed);
}

TEST(DiscoveryEngine, ProbesEveryHostOnHttpsThenHttpInAscendingOrder)
{
    // With one permit the probes run exactly in the order they were started.
    auto setup = setup_with({ "192.168.1.23" }, { "10.0.5.7", "224.0.0.251", "169.254.1.1", "10.0.5.7" });
    setup.options.probe_limit = 1;
    std::mutex mutex;
    std::vector<std::string> started;
    auto const outcome = discover(setup, [&](ProbeTarget const& target) -> std::optional<DiscoveredNas> {
        // Probes may run on several threads, so the list is only touched under the lock.
        std::lock_guard lock(mutex);
        started.push_back(target.host + ":" + std::to_string(target.port) + (target.transport == Transport::Https ? "/https" : "/http"));
        return std::nullopt;
    });
    ASSERT_TRUE(outcome) << outcome.error();

    std::vector<std::string> expected { "10.0.5.7:5001/https", "10.0.5.7:5000/http" };
    for (int x = 1; x <= 254; ++x) {
        if (x == 23)
            continue;
        expected.push_back("192.168.1." + std::to_string(x) + ":5001/https");
        expected.push_back("192.168.1." + std::to_string(x) + ":5000/http");
    }
    EXPECT_EQ(started, expected);
    EXPECT_EQ(outcome->scanned_subnets, std::vector<std::string> { "192.168.1.0/24" });
    EXPECT_TRUE(outcome->devices.empty());
}

TEST(DiscoveryEngine, AtMostTheProbeLimitRunsAtOnceAndTheLimitIsReached)
{
    auto setup = setup_with({ "192.168.7.1", "192.168.8.1" });
    std::size_t const limit = setup.options.probe_limit;
    ASSERT_EQ(limit, 48u);

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t running = 0;
    std::size_t most = 0;
    std::size_t total = 0;
    bool limit_reached = false;
    bool gave_up = false; // so that a broken limit fails quickly instead of waiting per probe
    auto const outcome = discover(setup, [&](ProbeTarget const&) -> std::optional<DiscoveredNas> {
        std::unique_lock lock(mutex);
        ++total;
        // running counts the probes inside at once, and most keeps its peak for the check against
        // the limit.
        most = std::max(most, ++running);
        if (running == limit)
            limit_reached = true;
        changed.notify_all();
        // The first probes wait until the limit is full, so that reaching it is
        // shown rather than left to timing; later probes pass straight through.
        if (!changed.wait_for(lock, patience, [&] { return limit_reached || gave_up; }))
            gave_up = true;
        --running;
        return std::nullopt;
    });
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_TRUE(limit_reached);
    EXPECT_EQ(most, limit);
    // Two /24 subnets, each with 253 hosts besides the own one, times two transports gives 1012
    // probes.
    EXPECT_EQ(total, 2u * 2 * 253);
}

TEST(DiscoveryEngine, FoundDevicesAreMergedPerHostAndOrderedByHostText)
{
    auto const outcome = discover(setup_with({ "192.168.1.23" }), [](ProbeTarget const& target) -> std::optional<DiscoveredNas> {
        auto const& host = target.host;
        // .9, .10 and .100 answer on both transports, .50 answers only over HTTP, and .60 throws.
        if (host == "192.168.1.9" || host == "192.168.1.10" || host == "192.168.1.100")
            return device(host, target.transport);
        if (host == "192.168.1.50" && target.transport == Transport::Http)
            return device(host, target.transport);
        if (host == "192.168.1.60")
            throw std::runtime_error("probe broke down"); // ignored, like a probe that found nothing
        return std::nullopt;
    });
    ASSERT_TRUE(outcome) << outcome.error();
    std::vector<std::string> listed;
    for (auto const& found : outcome->devices)
        listed.push_back(found.address);
    // Sorted by host text, ".10" < ".100" < ".50" < ".9". .50 is listed over HTTP because only
    // HTTP answered.
    EXPECT_EQ(listed, (std::vector<std::string> { "https://192.168.1.10:5001", "https://192.168.1.100:5001", "http://192.168.1.50:5000", "https://192.168.1.9:5001" }));
}

TEST(DiscoveryEngine, MergeRules)
{
    struct Case {
        char const* name;
        std::vector<DiscoveredNas> arrivals;
        std::string kept; // "{address} {name}"
    } const cases[] = {
        { "HTTPS after HTTP replaces it", { device("10.0.0.2", Transport::Http, "a"), device("10.0.0.2", Transport::Https, "b") }, "https://10.0.0.2:5001 b" },
        { "HTTP after HTTPS is dropped", { device("10.0.0.2", Transport::Https, "a"), device("10.0.0.2", Transport::Http, "b") }, "https://10.0.0.2:5001 a" },
        { "first HTTPS stays", { device("10.0.0.2", Transport::Https, "a"), device("10.0.0.2", Transport::Https, "b") }, "https://10.0.0.2:5001 a" },
        { "first HTTP stays", { device("10.0.0.2", Transport::Http, "a"), device("10.0.0.2", Transport::Http, "b") }, "http://10.0.0.2:5000 a" },
    };
    for (auto const& c : cases) {
        // One host key, so each case shows the rule: an HTTPS arrival replaces an HTTP one, and
        // otherwise the first arrival stays.
        ResultMap results;
        for (auto const& arrival : c.arrivals)
            merge_found(results, arrival);
        ASSERT_EQ(results.size(), 1u) << c.name;
        auto const& kept = results.begin()->second;
        EXPECT_EQ(kept.address + " " + kept.name, c.kept) << c.name;
    }
}

}
}
