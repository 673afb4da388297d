#pragma once
// IPv4 addresses as discovery reads them: from the text that system tools print,
// filtered by which networks count as private, and made into the set of hosts to
// probe.

#include "base/result.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::discovery {

struct Ipv4Address {
    std::uint32_t value { 0 }; // the first octet in the highest byte

    static Ipv4Address from_octets(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    std::uint8_t octet(int index) const { return static_cast<std::uint8_t>(value >> (8 * (3 - index))); }
    std::string to_string() const; // dotted decimal
    auto operator<=>(Ipv4Address const&) const = default;
};

// Four decimal numbers from 0 to 255 joined by dots, nothing else. Numbers with a
// leading zero ("010") are refused: other readers take them as octal.
std::optional<Ipv4Address> parse_ipv4(std::string_view text);

// The networks whose addresses take part in discovery.
class PrivateNetworks {
public:
    // 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16.
    static PrivateNetworks standard();
    // Prefixes written "a.b.c.d/n"; the error text names the first one that is not.
    static ErrorOr<PrivateNetworks> from_prefixes(std::vector<std::string> const& prefixes);

    bool contains(Ipv4Address address) const;

private:
    struct Prefix {
        std::uint32_t network;
        std::uint32_t mask;
    };
    std::vector<Prefix> m_prefixes;
};

// The private addresses in a text, in order of appearance, repeats included. The
// text is split at white space and at "(", ")", ",", ":", "[" and "]"; each piece
// is trimmed of everything but digits and dots at both ends and read as an address.
std::vector<Ipv4Address> parse_ipv4_tokens(std::string_view text, PrivateNetworks const& networks);

// The private addresses on the "inet " lines of an interface listing (ifconfig's
// output), broadcast and peer addresses included; "inet6" lines do not count.
std::vector<Ipv4Address> parse_interface_listing(std::string_view text, PrivateNetworks const& networks);

// Ascending, without repeats.
std::vector<Ipv4Address> sorted_unique(std::vector<Ipv4Address> addresses);

// What one discovery scans.
struct ScanPlan {
    std::vector<std::string> scanned_subnets; // "a.b.c.0/24", ascending text order
    std::vector<Ipv4Address> hosts;           // ascending, without repeats
};

// Every host 1..254 of the /24 of each own address except that address itself, and
// every neighbour address alone (its network is not scanned).
ScanPlan plan_scan(std::vector<Ipv4Address> const& own_addresses, std::vector<Ipv4Address> const& neighbours);

}
