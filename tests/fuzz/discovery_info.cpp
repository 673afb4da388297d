// A found device's "/webman/info.cgi" reply, JSON or "key=value" text, as discovery
// reads it into a device entry, and the scan's answer written from that entry.

#include "base/json_read.h"
#include "discovery/info.h"
#include "discovery/records.h"

#include "fuzz_support.h"

#include <string>

using namespace tarvelo;
using namespace tarvelo::discovery;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const body = fuzzing::text_of(data, size);
    // The first byte picks the transport; the rest is the reply.
    auto const transport = !body.empty() && (body[0] & 1) ? Transport::Http : Transport::Https;
    auto const info = read_info_reply(std::string(body.empty() ? body : body.substr(1)));
    auto const device = describe_device("192.0.2.7", 5001, transport, info);
    FUZZ_REQUIRE(device.host == "192.0.2.7" && device.port == 5001);
    FUZZ_REQUIRE(!device.name.empty());

    (void)webman_value(body, "hostname");
    (void)normalize_discovered_model(body);

    DiscoveryResponse response;
    response.devices.push_back(device);
    auto const written = write_discovery_response(response);
    auto const reread = read_json(written);
    FUZZ_REQUIRE(reread && reread->is_object());
    return 0;
}
