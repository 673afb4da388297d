#pragma once
// The typed reply of nas_discover.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::discovery {

struct DiscoveredNas {
    std::string host;
    std::uint16_t port { 0 };
    std::string protocol;
    std::string address;
    std::string name;
    std::optional<std::string> model;
    std::optional<std::string> dsm_version;
};

struct DiscoveryResponse {
    std::vector<DiscoveredNas> devices;
    std::vector<std::string> scanned_subnets;
    unsigned __int128 elapsed_ms { 0 };
};

// Written with the keys in declared order.
std::string write_discovery_response(DiscoveryResponse const&);

}
