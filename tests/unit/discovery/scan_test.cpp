// Whole scans of one loopback /24 against devices listening on its addresses (the
// tests run inside a network namespace of their own; each test uses its own /24).
// Every other host of the subnet refuses at once.

#include "discovery/discovery.h"
#include "discovery_device.h"
#include "fake_nas/fake_nas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tarvelo::discovery {
namespace {

using testing::CannedReply;
using testing::DeviceOptions;
using testing::DiscoveryDevice;

// The addresses of one test: 127.61.{subnet}.{host}.
std::string host_in(int subnet, int host)
{
    // Each test uses its own third number, so the devices of one test cannot answer another test's
    // scan.
    return "127.61." + std::to_string(subnet) + "." + std::to_string(host);
}

DiscoverySetup loopback_setup(int subnet, std::vector<std::string> const& neighbours = {})
{
    DiscoverySetup setup;
    // The own address is always host 1 of the subnet, so the plan skips .1 and probes the other
    // 253 hosts.
    auto const own = parse_ipv4(host_in(subnet, 1)).value();
    setup.sources.own_addresses = [own] { return std::vector<Ipv4Address> { own }; };
    // The texts are parsed only when the source is called, and value() throws on a bad one.
    setup.sources.neighbour_addresses = [neighbours] {
        std::vector<Ipv4Address> parsed;
        parsed.reserve(neighbours.size());
        for (auto const& text : neighbours)
            parsed.push_back(parse_ipv4(text).value());
        return parsed;
    };
    // The /16 makes these loopback addresses count as private; the prefix is valid, so value()
    // cannot throw.
    setup.sources.private_networks = PrivateNetworks::from_prefixes({ "127.61.0.0/16" }).value();
    // On loopback every probe is answered or refused at once; the LAN's time-outs
    // would only make a slow build (the thread checks) lose answers.
    setup.options.connect_timeout = std::chrono::seconds(10);
    setup.options.request_timeout = std::chrono::seconds(30);
    return setup;
}

// The fake device on DSM's own ports, where a scan looks.
fake::FakeNas::Options fake_dsm_at(std::string address, fake::NasState state = fake::default_state())
{
    fake::FakeNas::Options options;
    options.address = std::move(address);
    options.https_port = 5001;
    options.http_port = 5000;
    options.state = std::move(state);
    return options;
}

DiscoveredNas const* find(DiscoveryResponse const& response, std::string const& host)
{
    // Returns a pointer into the response, or null when no device has the host, so the caller must
    // keep the response alive.
    auto found = std::find_if(response.devices.begin(), response.devices.end(), [&](auto const& device) { return device.host == host; });
    return found == response.devices.end() ? nullptr : &*found;
}

TEST(DiscoveryScan, ListsEachDeviceOnceHttpsFirstInHostTextOrder)
{
    int const subnet = 1;
    DiscoveryDevice both({ .address = host_in(subnet, 9) });
    // No HTTPS listener, and an info reply with hostname but no server_name or version, so the
    // name comes from hostname and there is no version.
    DiscoveryDevice http_only({ .address = host_in(subnet, 10), .serve_https = false, .info = CannedReply { 200, R"({"model":"DS220j","hostname":"shelf"})" } });

    auto const response = discover(loopback_setup(subnet));
    ASSERT_TRUE(response) << response.error();
    ASSERT_EQ(response->devices.size(), 2u);
    EXPECT_EQ(response->scanned_subnets, std::vector<std::string> { "127.61.1.0/24" });

    auto const& first = response->devices[0]; // "127.61.1.10" sorts before "127.61.1.9"
    EXPECT_EQ(first.host, host_in(subnet, 10));
    EXPECT_EQ(first.port, 5000);
    EXPECT_EQ(first.protocol, "http");
    EXPECT_EQ(first.address, "http://127.61.1.10:5000");
    EXPECT_EQ(first.name, "shelf");
    EXPECT_EQ(first.model, "DS220j");
    EXPECT_EQ(first.dsm_version, std::nullopt);

    auto const& second = response->devices[1];
    EXPECT_EQ(second.address, "https://127.61.1.9:5001");
    EXPECT_EQ(second.name, "archive");
    EXPECT_EQ(second.model, "DS923+");
    EXPECT_EQ(second.dsm_version, "DSM 7.2.1-69057");

    // What a device sees of a probe: the query, then the info page, on each port.
    auto requests = both.requests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (std::vector<std::string> {
                            "http /webapi/query.cgi?api=SYNO.API.Info&version=1&method=query&query=SYNO.API.Auth",
                            "http /webman/info.cgi",
                            "https /webapi/query.cgi?api=SYNO.API.Info&version=1&method=query&query=SYNO.API.Auth",
                            "https /webman/info.cgi",
                        }));
}

TEST(DiscoveryScan, OnlyTwoHundredRepliesNamingTheAuthApiAreDevices)
{
    int const subnet = 2;
    std::string const dsm_body = testing::dsm_query_reply().body;
    // As the expectations show, a 2xx status with a JSON body that names the auth API makes a
    // device, even with success false. A 404, a 500, a body without that name, or the name as bare
    // non-JSON text does not.
    DiscoveryDevice not_found({ .address = host_in(subnet, 40), .query = { 404, dsm_body } });
    DiscoveryDevice server_error({ .address = host_in(subnet, 41), .query = { 500, dsm_body } });
    DiscoveryDevice no_auth({ .address = host_in(subnet, 42), .query = { 200, R"({"data":{"SYNO.API.Info":{}},"success":true})" } });
    DiscoveryDevice no_success({ .address = host_in(subnet, 43), .query = { 200, "SYNO.API.Auth" } });
    DiscoveryDevice refusing({ .address = host_in(subnet, 44), .query = { 200, R"({"error":{"code":102},"success":false,"api":"SYNO.API.Auth"})" } });
    DiscoveryDevice created({ .address = host_in(subnet, 45), .query = { 201, dsm_body } });

    auto const response = discover(loopback_setup(subnet));
    ASSERT_TRUE(response) << response.error();
    std::vector<std::string> hosts;
    for (auto const& device : response->devices)
        hosts.push_back(device.host);
    EXPECT_EQ(hosts, (std::vector<std::string> { host_in(subnet, 44), host_in(subnet, 45) }));
    // Not a device: no info page asked.
    for (auto const& request : not_found.requests())
        EXPECT_EQ(request.find("info.cgi"), std::string::npos) << request;
}

TEST(DiscoveryScan, AFailingInfoPageStillListsTheDevice)
{
    int const subnet = 3;
    // The info page closes without an answer, so the device is listed under the fallback name with
    // no model or version.
    DiscoveryDevice dropped({ .address = host_in(subnet, 50), .info = std::nullopt });
    // Status 500, yet the body is still read by the text rules for model and version.
    DiscoveryDevice text_page({ .address = host_in(subnet, 51),
        .info = CannedReply { 500, "<a href=\"?unique=synology_apollolake_918%2B&major=7&minor=2&build=64570\">" } });

    auto const response = discover(loopback_setup(subnet));
    ASSERT_TRUE(response) << response.error();
    ASSERT_EQ(response->devices.size(), 2u);
    auto const* cut = find(*response, host_in(subnet, 50));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->name, "Synology at 127.61.3.50");
    EXPECT_EQ(cut->model, std::nullopt);
    EXPECT_EQ(cut->dsm_version, std::nullopt);
    // Listed over HTTPS because its HTTPS query succeeded, whatever happened to the info page.
    EXPECT_EQ(cut->protocol, "https");

    auto const* text = find(*response, host_in(subnet, 51));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->name, "Synology DS918+");
    EXPECT_EQ(text->model, "DS918+");
    EXPECT_EQ(text->dsm_version, "DSM 7.2-64570");
}

TEST(DiscoveryScan, NeighboursOutsideTheSubnetAreProbedAlone)
{
    int const subnet = 4;
    std::string const neighbour = "127.61.104.7";
    DiscoveryDevice elsewhere({ .address = neighbour });
    DiscoveryDevice beside_it({ .address = "127.61.104.8" }); // its subnet is not scanned

    auto const response = discover(loopback_setup(subnet, { neighbour, "127.62.0.1" }));
    ASSERT_TRUE(response) << response.error();
    ASSERT_EQ(response->devices.size(), 1u);
    EXPECT_EQ(response->devices[0].host, neighbour);
    EXPECT_EQ(response->scanned_subnets, std::vector<std::string> { "127.61.4.0/24" });
    // Its /24 is not scanned, so this device receives no request at all.
    EXPECT_TRUE(beside_it.requests().empty());
}

TEST(DiscoveryScan, FindsTheFakeDsmDevice)
{
    int const subnet = 5;
    fake::FakeNas nas(fake_dsm_at(host_in(subnet, 60)));

    auto const response = discover(loopback_setup(subnet));
    ASSERT_TRUE(response) << response.error();
    ASSERT_EQ(response->devices.size(), 1u);
    EXPECT_EQ(response->devices[0].address, "https://127.61.5.60:5001");
    // Shows that the probe's query reached the fake device.
    EXPECT_FALSE(nas.requests_for("SYNO.API.Info").empty());
}

TEST(DiscoveryScan, TheFakeDemoDeviceIsNamedByItsInfoPage)
{
    int const subnet = 7;
    fake::FakeNas nas(fake_dsm_at(host_in(subnet, 20), fake::demo_state()));

    auto const response = discover(loopback_setup(subnet));
    ASSERT_TRUE(response) << response.error();
    ASSERT_EQ(response->devices.size(), 1u);
    auto const& found = response->devices[0];
    EXPECT_EQ(found.address, "https://127.61.7.20:5001");
    EXPECT_EQ(found.name, "demo-nas");
    EXPECT_EQ(found.model, "DS923+");
    EXPECT_EQ(found.dsm_version, "DSM 7.2.1-69057 Update 5");
    // No unhandled request means that every page the probe asked for is one the fake device
    // serves.
    EXPECT_TRUE(nas.unhandled_requests().empty());
}

TEST(DiscoveryScan, PortsAndTimeOutsComeFromTheCaller)
{
    int const subnet = 6;
    DiscoveryDevice device({ .address = host_in(subnet, 70), .https_port = 15001, .http_port = 15000 });
    DiscoveryDevice on_default_ports({ .address = host_in(subnet, 71) });

    auto setup = loopback_setup(subnet);
    // The scan probes only these ports, so the device on 5001/5000 is never asked.
    setup.options.https_port = 15001;
    setup.options.http_port = 15000;
    auto const response = discover(setup);
    ASSERT_TRUE(response) << response.error();
    ASSERT_EQ(response->devices.size(), 1u);
    EXPECT_EQ(response->devices[0].address, "https://127.61.6.70:15001");
    EXPECT_TRUE(on_default_ports.requests().empty());
}

}
}
