// The discovery run: from addresses to the reply.

#include "discovery/discovery.h"
#include "discovery/texts.h"
#include "platform/task_set.h"

#include <algorithm>

namespace tarvelo::discovery {

void merge_found(ResultMap& results, DiscoveredNas device)
{
    auto const stored = results.find(device.host);
    if (stored == results.end()) {
        std::string host = device.host;
        results.emplace(std::move(host), std::move(device));
        return;
    }
    if (device.protocol == "https" && stored->second.protocol != "https")
        stored->second = std::move(device);
}

static std::vector<Ipv4Address> keep_private(std::vector<Ipv4Address> addresses, PrivateNetworks const& networks)
{
    std::erase_if(addresses, [&](Ipv4Address address) { return !networks.contains(address); });
    return addresses;
}

ErrorOr<DiscoveryResponse> discover(DiscoverySetup const& setup, HostProbe const& probe)
{
    auto const started = std::chrono::steady_clock::now();
    auto const& sources = setup.sources;
    auto const& options = setup.options;

    std::vector<Ipv4Address> own;
    if (sources.own_addresses)
        own = sorted_unique(keep_private(sources.own_addresses(), sources.private_networks));
    if (own.empty())
        return std::unexpected(std::string(texts::no_private_interface));
    std::vector<Ipv4Address> neighbours;
    if (sources.neighbour_addresses)
        neighbours = keep_private(sources.neighbour_addresses(), sources.private_networks);
    auto const plan = plan_scan(own, neighbours);

    // The set's running limit is the probe limit: a probe holds its slot for both
    // of its requests, and the probes beyond the limit wait in the set (not on a
    // thread) in the order they were started.
    std::size_t const limit = std::max<std::size_t>(options.probe_limit, 1);
    TaskSet<std::optional<DiscoveredNas>> probes(limit);
    for (auto const host : plan.hosts) {
        std::string const text = host.to_string();
        probes.spawn([probe, target = ProbeTarget { text, options.https_port, Transport::Https }] { return probe(target); });
        probes.spawn([probe, target = ProbeTarget { text, options.http_port, Transport::Http }] { return probe(target); });
    }

    // Outcomes arrive in the order the probes finish; a probe that broke down
    // yields none and is passed over.
    ResultMap results;
    while (auto outcome = probes.next()) {
        if (*outcome)
            merge_found(results, std::move(**outcome));
    }

    DiscoveryResponse response;
    for (auto& [host, device] : results)
        response.devices.push_back(std::move(device));
    response.scanned_subnets = plan.scanned_subnets;
    auto const elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    response.elapsed_ms = static_cast<unsigned __int128>(std::max<std::chrono::milliseconds::rep>(elapsed.count(), 0));
    return response;
}

ErrorOr<DiscoveryResponse> discover(DiscoverySetup const& setup)
{
    // Copies of a client share its connection pool, so every probe rides the one pool.
    auto const client = make_discovery_client(setup.options);
    return discover(setup, [client](ProbeTarget const& target) {
        return probe_synology_host(client, target.host, target.port, target.transport);
    });
}

}
