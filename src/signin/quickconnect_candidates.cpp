// The candidate endpoints of a server info, in the order they are preferred: the
// device's own interfaces first, then its external address, its host names, the
// relay and last the tunnel and the HTTPS relay. Every candidate speaks HTTPS.

#include "signin/quickconnect.h"
#include "signin/quickconnect_reply.h"

namespace tarvelo::quickconnect {

Candidates build_candidates(Json const& info, std::string const& default_control_host,
    TunnelLookup const& request_tunnel)
{
    Candidates candidates;
    auto const& service = member(info, { "service" });
    std::uint16_t const port = port_number(member(service, { "port" })).value_or(5001);
    auto add = [&](std::optional<std::string> host, std::uint16_t candidate_port) {
        if (host)
            candidates.push_back({ std::move(*host), candidate_port, true });
    };

    auto const& interfaces = member(info, { "server", "interface" });
    if (interfaces.is_array()) {
        for (auto const& interface : interfaces)
            add(host_text(member(interface, { "ip" })), port);
    }

    auto external_ip = host_text(member(info, { "server", "external", "ip" }));
    if (auto external_port = positive_port_number(member(service, { "ext_port" })); external_ip && external_port)
        add(external_ip, *external_port);
    add(external_ip, port);

    add(host_text(member(info, { "smartdns", "external" })), port);
    add(host_text(member(info, { "smartdns", "host" })), port);
    auto const& lan_names = member(info, { "smartdns", "lan" });
    if (lan_names.is_array()) {
        for (auto const& name : lan_names)
            add(host_text(name), port);
    }

    auto ddns = host_text(member(info, { "server", "ddns" }));
    if (ddns && *ddns != "NULL")
        add(ddns, port);

    // A relay_ip that is a text but not a plain host still says that the device has
    // a relay, so it suppresses the tunnel request as any relay_ip text does.
    auto const& relay_ip_member = member(service, { "relay_ip" });
    auto relay_ip = host_text(relay_ip_member);
    if (auto relay_port = positive_port_number(member(service, { "relay_port" })); relay_ip && relay_port)
        add(relay_ip, *relay_port);
    add(host_text(member(service, { "relay_dn" })), port);

    if (!text(relay_ip_member)) {
        auto control_host = host_text(member(info, { "env", "control_host" })).value_or(default_control_host);
        if (auto tunnel = request_tunnel(control_host))
            candidates.push_back(std::move(*tunnel));
    }

    auto https_ip = host_text(member(service, { "https_ip" }));
    if (auto https_port = positive_port_number(member(service, { "https_port" })); https_ip && https_port)
        add(https_ip, *https_port);

    return candidates;
}

}
