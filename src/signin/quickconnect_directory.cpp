// The directory, regional and control services: each request on a client of its own
// that verifies certificates.

#include "signin/quickconnect.h"
#include "signin/quickconnect_reply.h"
#include "signin/quickconnect_texts.h"
#include "platform/http_client.h"

namespace tarvelo::quickconnect {

using namespace std::chrono_literals;

// Sets each entry's "stop_when_success" flag; only the tunnel payload uses Yes.
enum class StopWhenSuccess {
    No,
    Yes,
};

// Builds one request entry; every field but the command, entry id, server ID and stop flag is the
// same for all requests made here.
static Json request_entry(std::string_view command, std::string_view entry_id, std::string const& id, StopWhenSuccess stop)
{
    return Json {
        { "command", command },
        { "id", entry_id },
        { "is_gofile", false },
        { "path", "" },
        { "serverID", id },
        { "stop_when_error", false },
        { "stop_when_success", stop == StopWhenSuccess::Yes },
        { "version", 1 },
    };
}

Json make_payload(std::string const& id)
{
    return Json::array({
        request_entry("get_server_info", "mainapp_https", id, StopWhenSuccess::No),
        request_entry("get_server_info", "mainapp_http", id, StopWhenSuccess::No),
    });
}

Json make_tunnel_payload(std::string const& id)
{
    return Json::array({ request_entry("request_tunnel", "mainapp_https", id, StopWhenSuccess::Yes) });
}

// One POST of a JSON body to "https://{host}/Serv.php"; the HTTP status is not
// examined, since the services answer errors in the body.
static ErrorOr<std::string> post_to_service(std::string const& host, Json const& body, std::chrono::milliseconds timeout)
{
    // A fresh client for each request, and it verifies the service's certificate, unlike the
    // probes, which accept any.
    http::Client client({ .timeout = timeout, .tls = http::TlsCheck::Verify });
    http::Request request {
        .method = "POST",
        .url = "https://" + host + "/Serv.php",
        .headers = { { "Content-Type", "application/json" } },
        .body = body.dump(),
    };
    auto response = TRY(client.send(request, http::short_reply_limit));
    return std::move(response.body);
}

std::optional<Json> usable_entry(Json const& reply)
{
    // For an array the first usable entry wins, so of [{"errno":4}, {"errno":0}] the second is
    // answered; an object is answered whole only when it is usable itself.
    if (reply.is_array()) {
        for (auto const& entry : reply) {
            if (is_usable(entry))
                return entry;
        }
        return std::nullopt;
    }
    if (is_usable(reply))
        return reply;
    return std::nullopt;
}

// Only a non-empty sites array counts; an empty one falls through to the error text.
static std::optional<Json> regional_sites(Json const& entry)
{
    auto const& sites = member(entry, { "sites" });
    if (sites.is_array() && !sites.empty())
        return sites;
    return std::nullopt;
}

ServerInfoChoice choose_server_info(Json const& reply)
{
    // A usable entry beats regional sites, which beat the error text, so a reply carrying both an
    // answer and sites is answered directly.
    if (auto entry = usable_entry(reply))
        return std::move(*entry);

    if (reply.is_array()) {
        for (auto const& entry : reply) {
            if (auto sites = regional_sites(entry))
                return UseRegionalSites { std::move(*sites) };
        }
        // The error text comes from the first entry's "errinfo" only; an empty array or a
        // non-string errinfo gives the generic array text.
        auto const& errinfo = reply.empty() ? Json() : member(reply.front(), { "errinfo" });
        return texts::service_error(errinfo.is_string() ? errinfo.get<std::string>() : std::string(texts::unknown_error_of_array));
    }

    if (auto sites = regional_sites(reply))
        return UseRegionalSites { std::move(*sites) };
    auto const& errinfo = member(reply, { "errinfo" });
    return texts::service_error(errinfo.is_string() ? errinfo.get<std::string>() : std::string(texts::unknown_error_of_object));
}

ErrorOr<Json> get_server_info(std::string const& id, std::string const& host)
{
    // Ten seconds for the whole request; a transport failure and an unparsable body get texts of
    // their own, distinct from the service's errinfo.
    auto body = post_to_service(host, make_payload(id), 10s);
    if (!body)
        return std::unexpected(texts::request_failed(body.error()));
    auto reply = parse_body(*body);
    if (!reply)
        return std::unexpected(texts::parse_error(reply.error()));

    auto choice = choose_server_info(*reply);
    if (auto* error = std::get_if<std::string>(&choice))
        return std::unexpected(std::move(*error));
    // Regional sites are followed one level only: get_server_info_from_region never follows sites
    // named in a regional reply.
    if (auto* regional = std::get_if<UseRegionalSites>(&choice))
        return get_server_info_from_region(id, regional->sites);
    return std::move(std::get<Json>(choice));
}

ErrorOr<Json> get_server_info_from_region(std::string const& id, Json const& sites)
{
    if (!sites.is_array())
        return std::unexpected(std::string(texts::all_regions_failed));
    for (auto const& site : sites) {
        // A site names its host as a text or as the `host` member of an object; one
        // that could reshape the request URL is skipped like a site without a host.
        auto host = site.is_string() ? host_text(site) : host_text(member(site, { "host" }));
        if (!host)
            continue;
        // A failing site (no answer, bad JSON or no usable entry) is skipped silently; only when
        // every site has failed is the single all_regions_failed text answered, so no per-site
        // cause is kept.
        auto body = post_to_service(*host, make_payload(id), 10s);
        if (!body)
            continue;
        auto reply = parse_body(*body);
        if (!reply)
            continue;
        if (auto entry = usable_entry(*reply))
            return std::move(*entry);
    }
    return std::unexpected(std::string(texts::all_regions_failed));
}

ErrorOr<QuickConnectResult> tunnel_endpoint(Json const& reply)
{
    static Json const nothing;
    // Only the first entry of an array reply is read; an empty array reads as the null `nothing`,
    // whose members are all absent, which ends in no_tunnel.
    Json const& entry = reply.is_array() ? (reply.empty() ? nothing : reply.front()) : reply;
    auto const& service = member(entry, { "service" });

    auto relay_ip = host_text(member(service, { "relay_ip" }));
    auto relay_port = positive_port_number(member(service, { "relay_port" }));
    // The relay endpoint is preferred over the HTTPS one; each needs both a plain host and a
    // non-zero port, and either is marked HTTPS.
    if (relay_ip && relay_port)
        return QuickConnectResult { *relay_ip, *relay_port, true };

    auto https_ip = host_text(member(service, { "https_ip" }));
    auto https_port = positive_port_number(member(service, { "https_port" }));
    if (https_ip && https_port)
        return QuickConnectResult { *https_ip, *https_port, true };

    return std::unexpected(std::string(texts::no_tunnel));
}

ErrorOr<QuickConnectResult> request_tunnel(std::string const& id, std::string const& control_host)
{
    // Fifteen seconds here, against ten for the directory and regional requests.
    auto body = post_to_service(control_host, make_tunnel_payload(id), 15s);
    if (!body)
        return std::unexpected(texts::tunnel_request_failed(body.error()));
    auto reply = parse_body(*body);
    if (!reply)
        return std::unexpected(texts::tunnel_parse_error(reply.error()));
    return tunnel_endpoint(*reply);
}

}
