// One host probe: is there DSM behind this port, and what does it call itself?

#include "discovery/discovery.h"

namespace tarvelo::discovery {

http::Client make_discovery_client(DiscoveryOptions const& options)
{
    return http::Client({
        .timeout = options.request_timeout,
        .connect_timeout = options.connect_timeout,
        .tls = http::TlsCheck::AcceptAny,
    });
}

static bool is_dsm_api_answer(http::Response const& response)
{
    if (response.status < 200 || response.status > 299)
        return false;
    // A device that refuses the query still names the API it refused: any reply
    // with both markers is DSM, whatever its `success` says.
    return response.body.find("\"success\"") != std::string::npos
        && response.body.find("SYNO.API.Auth") != std::string::npos;
}

std::optional<DiscoveredNas> probe_synology_host(http::Client const& client, std::string const& host,
    std::uint16_t port, Transport transport)
{
    std::string const base = std::string(scheme_of(transport)) + "://" + host + ":" + std::to_string(port);

    auto const query = client.send({
                                       .method = "GET",
                                       .url = base + "/webapi/query.cgi?api=SYNO.API.Info&version=1&method=query&query=SYNO.API.Auth",
                                   },
        http::short_reply_limit);
    if (!query || !is_dsm_api_answer(*query))
        return std::nullopt;

    // The info page's status is not looked at: devices answer it in many ways, and
    // a device whose page fails is still listed.
    std::optional<std::string> info_body;
    if (auto info = client.send({ .method = "GET", .url = base + "/webman/info.cgi" }, http::short_reply_limit))
        info_body = std::move(info->body);
    return describe_device(host, port, transport, read_info_reply(std::move(info_body)));
}

}
