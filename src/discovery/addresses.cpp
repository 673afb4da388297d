/*
 * Reads dotted IPv4 text into 32-bit values and tests them against network prefixes. It pulls
 * private addresses out of free text and interface listings, and expands own addresses into
 * per-/24 host lists. parse_ipv4 is the single strict reader behind the token scanner and the
 * prefix parser. Text scanning cuts the lossily decoded text into pieces at separators, trims each
 * piece to digits and dots, then parses it and filters it through PrivateNetworks. plan_scan
 * gathers into ordered sets, so its output is sorted and free of repeats.
 */
#include "discovery/addresses.h"
#include "discovery/decode.h"
#include "base/utf8.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace tarvelo::discovery {

Ipv4Address Ipv4Address::from_octets(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    // For example, (192, 168, 1, 10) gives 0xC0A8010A.
    return { (std::uint32_t(a) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(c) << 8) | std::uint32_t(d) };
}

std::string Ipv4Address::to_string() const
{
    return std::to_string(octet(0)) + "." + std::to_string(octet(1)) + "." + std::to_string(octet(2)) + "."
        + std::to_string(octet(3));
}

std::optional<Ipv4Address> parse_ipv4(std::string_view text)
{
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
        if (index > 0) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
        std::size_t digits = 0;
        // Up to four digits are counted so that a fourth can be seen and refused; for example,
        // "1234" counts 4 and fails below.
        while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        // Refused: an empty field (as in "1..2.3"), more than three digits, and a leading zero
        // before other digits ("01"). A lone "0" passes.
        if (digits == 0 || digits > 3 || (digits > 1 && text.front() == '0'))
            return std::nullopt;
        unsigned number = 0;
        // One to three decimal digits always convert; "999" converts to 999 and is refused by the
        // range check that follows.
        std::from_chars(text.data(), text.data() + digits, number); // NOLINT(bugprone-suspicious-stringview-data-usage): the end is given
        if (number > 255)
            return std::nullopt;
        // Each octet shifts the earlier ones left, so the first octet ends up in the highest byte.
        value = (value << 8) | number;
        text.remove_prefix(digits);
    }
    if (!text.empty())
        return std::nullopt;
    return Ipv4Address { value };
}

PrivateNetworks PrivateNetworks::standard()
{
    PrivateNetworks networks;
    networks.m_prefixes = {
        { Ipv4Address::from_octets(10, 0, 0, 0).value, 0xFF000000u },
        { Ipv4Address::from_octets(172, 16, 0, 0).value, 0xFFF00000u },
        { Ipv4Address::from_octets(192, 168, 0, 0).value, 0xFFFF0000u },
    };
    return networks;
}

ErrorOr<PrivateNetworks> PrivateNetworks::from_prefixes(std::vector<std::string> const& prefixes)
{
    PrivateNetworks networks;
    for (auto const& prefix : prefixes) {
        auto refused = [&] { return std::unexpected("not a network prefix a.b.c.d/n: " + prefix); };
        auto const slash = prefix.find('/');
        if (slash == std::string::npos)
            return refused();
        auto const address = parse_ipv4(std::string_view(prefix).substr(0, slash));
        std::string_view const length_text = std::string_view(prefix).substr(slash + 1);
        unsigned length = 0;
        // from_chars refuses a sign, and the end check refuses trailing characters; so "/8x",
        // "/-1" and an empty "/" all fail.
        auto [end, error] = std::from_chars(length_text.data(), length_text.data() + length_text.size(), length);
        if (!address || length_text.empty() || error != std::errc() || end != length_text.data() + length_text.size() || length > 32)
            return refused();
        // Length 0 is handled apart because shifting a 32-bit value by 32 is undefined; /12 gives
        // 0xFFF00000.
        std::uint32_t const mask = length == 0 ? 0 : ~std::uint32_t(0) << (32 - length);
        networks.m_prefixes.push_back({ address->value & mask, mask });
    }
    return networks;
}

bool PrivateNetworks::contains(Ipv4Address address) const
{
    // With no prefixes nothing is contained, so every address is filtered out.
    return std::any_of(m_prefixes.begin(), m_prefixes.end(),
        [&](Prefix const& prefix) { return (address.value & prefix.mask) == prefix.network; });
}

namespace {

bool is_separator(char32_t c)
{
    return utf8::is_white_space(c) || c == '(' || c == ')' || c == ',' || c == ':' || c == '[' || c == ']';
}

bool is_address_character(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// Reads one piece: cut to its digits-and-dots core, then parsed.
void add_if_private(std::string_view piece, PrivateNetworks const& networks, std::vector<Ipv4Address>& found)
{
    std::size_t begin = 0;
    std::size_t end = piece.size();
    // Dots count as address characters, so "10.0.0.1." at the end of a sentence keeps its dot and
    // is refused by parse_ipv4.
    while (begin < end && !is_address_character(piece[begin]))
        ++begin;
    while (end > begin && !is_address_character(piece[end - 1]))
        --end;
    // A byte that is neither a digit nor a dot is ASCII or part of a multi-byte
    // character; either way it cannot stay inside an address, so cutting bytes is
    // the same as cutting characters.
    if (auto address = parse_ipv4(piece.substr(begin, end - begin)); address && networks.contains(*address))
        found.push_back(*address);
}

}

std::vector<Ipv4Address> parse_ipv4_tokens(std::string_view text, PrivateNetworks const& networks)
{
    // The pieces are views into `decoded`, which must outlive the loop.
    std::string const decoded = utf8::decode_lossy(text);
    std::string_view const view = decoded;
    std::vector<Ipv4Address> found;
    std::size_t piece_start = 0;
    for (std::size_t offset = 0; offset < view.size();) {
        // Stepping by whole code points lets the separator test see multi-byte white space as one
        // character.
        auto const point = code_point_at(view, offset);
        if (is_separator(point.value)) {
            add_if_private(view.substr(piece_start, offset - piece_start), networks, found);
            // The next piece starts after the separator's full byte length.
            piece_start = offset + point.length;
        }
        offset += point.length;
    }
    // This reads the piece after the last separator, or the whole text when there is none.
    add_if_private(view.substr(piece_start), networks, found);
    return found;
}

std::vector<Ipv4Address> parse_interface_listing(std::string_view text, PrivateNetworks const& networks)
{
    std::string const decoded = utf8::decode_lossy(text);
    std::vector<Ipv4Address> found;
    std::string_view rest = decoded;
    while (!rest.empty()) {
        auto const line_end = rest.find('\n');
        std::string_view line = rest.substr(0, line_end);
        // A final line with no newline is still read, and then `rest` becomes empty.
        rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Trimming removes the indentation that listings put before "inet ".
        line = utf8::trim_white_space(line);
        if (!line.starts_with("inet "))
            continue;
        auto const on_line = parse_ipv4_tokens(line, networks);
        found.insert(found.end(), on_line.begin(), on_line.end());
    }
    return found;
}

std::vector<Ipv4Address> sorted_unique(std::vector<Ipv4Address> addresses)
{
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

ScanPlan plan_scan(std::vector<Ipv4Address> const& own_addresses, std::vector<Ipv4Address> const& neighbours)
{
    std::set<std::string> subnets;
    std::set<Ipv4Address> hosts;
    for (auto const own : own_addresses) {
        subnets.insert(std::to_string(own.octet(0)) + "." + std::to_string(own.octet(1)) + "." + std::to_string(own.octet(2)) + ".0/24");
        // Hosts 0 and 255 are never planned. An own address is only skipped within its own loop,
        // so a second own address in the same /24 is still planned by the first.
        for (int last = 1; last <= 254; ++last) {
            if (last == own.octet(3))
                continue;
            hosts.insert(Ipv4Address::from_octets(own.octet(0), own.octet(1), own.octet(2), static_cast<std::uint8_t>(last)));
        }
    }
    // Neighbours already inside a scanned /24 merge into the set without repeats.
    hosts.insert(neighbours.begin(), neighbours.end());
    return { { subnets.begin(), subnets.end() }, { hosts.begin(), hosts.end() } };
}

}
