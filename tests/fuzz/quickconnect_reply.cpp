// A QuickConnect service's reply body as the resolution reads it: the directory's
// choice (server info, regional sites or an error text), the regional reply's usable
// entry, a tunnel reply's endpoint, and the candidate list built from a server info.
// Every host that can end up in a probe's URL is a plain host.

#include "signin/quickconnect.h"
#include "signin/quickconnect_reply.h"

#include "fuzz_support.h"

#include <string>
#include <variant>

using namespace tarvelo;
using namespace tarvelo::quickconnect;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const reply = parse_body(std::string(fuzzing::text_of(data, size)));
    if (!reply)
        return 0;

    auto const choice = choose_server_info(*reply);
    if (auto const* sites = std::get_if<UseRegionalSites>(&choice))
        FUZZ_REQUIRE(sites->sites.is_array() && !sites->sites.empty());
    if (auto const* error = std::get_if<std::string>(&choice))
        FUZZ_REQUIRE(!error->empty());
    if (auto const entry = usable_entry(*reply))
        FUZZ_REQUIRE(is_usable(*entry));

    if (auto const tunnel = tunnel_endpoint(*reply)) {
        FUZZ_REQUIRE(is_plain_host(tunnel->host) && tunnel->port != 0);
    }

    bool asked_for_tunnel = false;
    std::string control_host;
    auto const candidates = build_candidates(*reply, "control.example", [&](std::string const& host) {
        asked_for_tunnel = true;
        control_host = host;
        return std::optional<QuickConnectResult>({ "relay.example", 443, true });
    });
    if (asked_for_tunnel)
        FUZZ_REQUIRE(is_plain_host(control_host));
    for (auto const& candidate : candidates) {
        FUZZ_REQUIRE(is_plain_host(candidate.host));
        (void)candidate.identity();
    }
    return 0;
}
