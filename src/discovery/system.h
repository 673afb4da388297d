#pragma once
// The machine's real address sources, used by the window app only.
//
// Own addresses: the local address of a UDP socket connected to a public address
// (connecting a UDP socket sends nothing; the system only picks the outgoing
// interface), and every interface's IPv4 address with its broadcast or peer
// address (getifaddrs; "/sbin/ifconfig -a" when that fails).
// Neighbours: the kernel's ARP table ("/proc/net/arp"; "/usr/sbin/arp -a" when it
// cannot be read).
//
// The public address is the setting TARVELO_DISCOVERY_ROUTE_PROBE (default 1.1.1.1;
// any routable public address serves). It must be an IPv4 literal: a host name
// would need a lookup, and a discovery sends nothing beyond its probes.

#include "discovery/discovery.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvelo::discovery {

std::vector<Ipv4Address> system_own_addresses();
std::vector<Ipv4Address> system_neighbour_addresses();
DiscoverySetup system_discovery_setup();

// The public address whose route names the outgoing interface.
std::optional<Ipv4Address> route_probe_address();

// Runs `path` with the single argument `argument`, no shell, standard input and
// error on /dev/null; its standard output, or nothing when it cannot be run.
std::optional<std::string> run_tool(std::string const& path, std::string const& argument);

}
