/*
 * Writes the discovery result as JSON text with ObjectWriter. Each device object is written on its
 * own, and the objects are joined into an array by hand.
 */
#include "discovery/records.h"

#include "command/object_writer.h"

namespace tarvelo::discovery {

namespace {

std::string write_discovered_nas(DiscoveredNas const& device)
{
    return ObjectWriter()
        .member("host", device.host)
        .member("port", device.port)
        .member("protocol", device.protocol)
        .member("address", device.address)
        .member("name", device.name)
        .member("model", device.model)
        .member("dsm_version", device.dsm_version)
        .finish();
}

}

std::string write_discovery_response(DiscoveryResponse const& response)
{
    // The array is built as raw text and passed with raw_member so it goes in unquoted; with no
    // devices it is "[]".
    std::string devices = "[";
    for (std::size_t i = 0; i < response.devices.size(); ++i) {
        if (i > 0)
            devices += ',';
        devices += write_discovered_nas(response.devices[i]);
    }
    devices += ']';
    // elapsed_ms is a 128-bit value, so it is written through write_u128 and added as a raw
    // member.
    return ObjectWriter()
        .raw_member("devices", devices)
        .member("scanned_subnets", response.scanned_subnets)
        .raw_member("elapsed_ms", write_u128(response.elapsed_ms))
        .finish();
}

}
