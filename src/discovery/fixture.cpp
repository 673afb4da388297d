/*
 * Builds a discovery setup from the JSON fixture file named by the fixture environment variable.
 * The file is read whole and must parse as an object. Each member is then checked, and an absent
 * or null optional member keeps the DiscoveryOptions default. Errors name the offending key, and
 * fixture_discovery_setup adds the file path. The address lists are copied into the source
 * functions, so every discovery gets the same lists back.
 */
#include "discovery/fixture.h"
#include "discovery/texts.h"
#include "base/json_read.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarvelo::discovery {

namespace {

ErrorOr<std::vector<std::string>> text_list(Json const& fixture, char const* key, bool required)
{
    auto const member = fixture.find(key);
    // A null member counts the same as an absent one.
    if (member == fixture.end() || member->is_null()) {
        if (required)
            return std::unexpected(std::string("`") + key + "` is missing");
        return std::vector<std::string> {};
    }
    if (!member->is_array())
        return std::unexpected(std::string("`") + key + "` is not a list of texts");
    std::vector<std::string> texts;
    for (auto const& element : *member) {
        // One non-text element refuses the whole list.
        if (!element.is_string())
            return std::unexpected(std::string("`") + key + "` is not a list of texts");
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

ErrorOr<std::vector<Ipv4Address>> address_list(Json const& fixture, char const* key, bool required)
{
    std::vector<Ipv4Address> addresses;
    for (auto const& text : TRY(text_list(fixture, key, required))) {
        auto address = parse_ipv4(text);
        if (!address)
            return std::unexpected(std::string("`") + key + "` holds " + text + ", which is not an IPv4 address");
        addresses.push_back(*address);
    }
    return addresses;
}

ErrorOr<std::uint16_t> port(Json const& fixture, char const* key, std::uint16_t fallback)
{
    auto const member = fixture.find(key);
    if (member == fixture.end() || member->is_null())
        return fallback;
    // Negative and fractional numbers fail the unsigned test; 0 and anything above 65535 are
    // refused too.
    if (!member->is_number_unsigned() || member->get<std::uint64_t>() == 0 || member->get<std::uint64_t>() > 65535)
        return std::unexpected(std::string("`") + key + "` is not a port number");
    return static_cast<std::uint16_t>(member->get<std::uint64_t>());
}

ErrorOr<std::chrono::milliseconds> milliseconds(Json const& fixture, char const* key, std::chrono::milliseconds fallback)
{
    auto const member = fixture.find(key);
    if (member == fixture.end() || member->is_null())
        return fallback;
    // Accepts 1 to 600000 milliseconds, that is, up to ten minutes.
    if (!member->is_number_unsigned() || member->get<std::uint64_t>() == 0 || member->get<std::uint64_t>() > 600000)
        return std::unexpected(std::string("`") + key + "` is not a time in milliseconds (1 to 600000)");
    return std::chrono::milliseconds(member->get<std::uint64_t>());
}

}

ErrorOr<DiscoverySetup> parse_discovery_fixture(std::string_view json_text)
{
    auto const read = read_json(json_text);
    if (!read || !read->is_object())
        return std::unexpected(std::string("not a JSON object"));
    Json const& fixture = *read;
    // Checks run in this order, so the first error reported is about "own", then "neighbours",
    // then "private".
    auto own = TRY(address_list(fixture, "own", true));
    auto neighbours = TRY(address_list(fixture, "neighbours", false));
    DiscoverySetup setup;
    // An empty "private" list is accepted, but then no address is private and discover fails for
    // want of a private interface.
    setup.sources.private_networks = TRY(PrivateNetworks::from_prefixes(TRY(text_list(fixture, "private", true))));
    setup.sources.own_addresses = [own] { return own; };
    setup.sources.neighbour_addresses = [neighbours] { return neighbours; };
    setup.options.https_port = TRY(port(fixture, "https_port", setup.options.https_port));
    setup.options.http_port = TRY(port(fixture, "http_port", setup.options.http_port));
    // A slow test machine (sanitizers, two busy cores) gives its probes longer.
    setup.options.connect_timeout = TRY(milliseconds(fixture, "connect_timeout_ms", setup.options.connect_timeout));
    setup.options.request_timeout = TRY(milliseconds(fixture, "request_timeout_ms", setup.options.request_timeout));
    return setup;
}

ErrorOr<DiscoverySetup> fixture_discovery_setup()
{
    char const* path = std::getenv(texts::fixture_variable);
    if (!path || !*path)
        return std::unexpected(std::string(texts::no_fixture));
    // Binary mode hands the bytes to the JSON reader unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::unexpected(texts::fixture_unreadable(path, "cannot be read"));
    std::ostringstream contents;
    contents << file.rdbuf();
    auto setup = parse_discovery_fixture(contents.str());
    if (!setup)
        return std::unexpected(texts::fixture_unreadable(path, setup.error()));
    return setup;
}

}
