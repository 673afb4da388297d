#pragma once
// Local network discovery: the command `nas_discover` and the engine behind it.
//
// A discovery gathers the machine's own private IPv4 addresses and its neighbours'
// (the ARP cache), probes every host of each own address's /24 and every neighbour
// on HTTPS 5001 and HTTP 5000, at most 48 probes at a time, and answers the devices
// that reply like DSM, with name, model and version from "/webman/info.cgi".
//
// Where the addresses come from is the state's `discovery_source` (command/app_state.h).
// The window app's start-up chooses the system's sources (a fixture named by
// TARVELO_DISCOVERY_FIXTURE still wins there, for tests of the app); every other
// program, tarvelo-host and the tests included, scans only the addresses of that
// fixture file and refuses without one, so nothing but the app ever probes a real
// network.
//
// Pieces: addresses.h (address parsing, the scan plan), info.h (model, version and
// name rules), system.h (the real sources), fixture.h (the fixture file), records.h
// (the reply), texts.h (error texts); commands.cpp holds the command and the list.

#include "base/result.h"
#include "command/app_state.h"
#include "command/command.h"
#include "discovery/addresses.h"
#include "discovery/info.h"
#include "discovery/records.h"
#include "platform/http_client.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::discovery {

struct DiscoveryOptions {
    std::uint16_t https_port { 5001 };
    std::uint16_t http_port { 5000 };
    std::chrono::milliseconds connect_timeout { 550 };
    std::chrono::milliseconds request_timeout { 1400 };
    std::size_t probe_limit { 48 }; // host probes holding a permit at any time
};

// Both lists may hold any addresses; the engine keeps those in `private_networks`.
struct DiscoverySources {
    std::function<std::vector<Ipv4Address>()> own_addresses;
    std::function<std::vector<Ipv4Address>()> neighbour_addresses; // in the cache's order
    PrivateNetworks private_networks = PrivateNetworks::standard();
};

struct DiscoverySetup {
    DiscoverySources sources;
    DiscoveryOptions options;
};

struct ProbeTarget {
    std::string host;
    std::uint16_t port { 0 };
    Transport transport { Transport::Https };
};

// Answers the device at the target, or nothing when it is not one.
using HostProbe = std::function<std::optional<DiscoveredNas>(ProbeTarget const&)>;

// The client that every probe of one discovery shares: any certificate accepted,
// since devices present self-signed ones.
http::Client make_discovery_client(DiscoveryOptions const& options);

// GET "/webapi/query.cgi" (the API information query for SYNO.API.Auth); a 2xx
// reply naming `"success"` and "SYNO.API.Auth" is a device, and "/webman/info.cgi"
// describes it.
std::optional<DiscoveredNas> probe_synology_host(http::Client const& client, std::string const& host,
    std::uint16_t port, Transport transport);

// Found devices by host text. HTTPS replaces HTTP for the same host; otherwise the
// first to arrive stays.
using ResultMap = std::map<std::string, DiscoveredNas>;
void merge_found(ResultMap& results, DiscoveredNas device);

// The whole discovery: addresses, plan, probes (two per host, HTTPS first, in
// ascending host order, `probe_limit` at a time), merge, reply.
ErrorOr<DiscoveryResponse> discover(DiscoverySetup const& setup, HostProbe const& probe);
// The same with `probe_synology_host` on one shared discovery client.
ErrorOr<DiscoveryResponse> discover(DiscoverySetup const& setup);

// The setup `nas_discover` scans with from `source` (see above).
ErrorOr<DiscoverySetup> setup_from(DiscoverySource source);

CommandResult nas_discover(Call const& call);

}
