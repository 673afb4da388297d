// Whole resolutions against the fake QuickConnect services and fake probe targets on
// loopback: the directory, regional sites and control host over HTTPS with the test
// CA, and devices that answer, hang or refuse.

#include "signin/quickconnect.h"
#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "support/patience.h"

#include <gtest/gtest.h>

namespace tarvelo::quickconnect {
namespace {

using namespace std::chrono_literals;
using fake::FakeDsmEndpoint;
using fake::FakeQuickConnect;
using fake::ServiceReply;
using fake::SilentListener;

// Two interfaces of one device share the service port: a hanging one and one that
// answers, at two loopback addresses.
struct TwoInterfaces {
    // Bound first, so its port() picks the port that both interfaces share.
    std::unique_ptr<SilentListener> hanging;
    std::unique_ptr<FakeDsmEndpoint> answering;
    // Zero when no pair could be set up; the tests assert it is nonzero.
    std::uint16_t port { 0 };
};

// Binds the silent listener on any free port, then starts the answering endpoint at the other
// address on that same port. When that port is taken there, the pair is dropped and a new one
// tried, up to 20 times in all.
TwoInterfaces two_interfaces(std::string const& hanging_address, std::string const& answering_address,
    FakeDsmEndpoint::Options device = {})
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        TwoInterfaces pair;
        pair.hanging = std::make_unique<SilentListener>(hanging_address);
        if (!pair.hanging->is_listening())
            continue;
        // `device` is this call's own copy, so filling in address and port leaves the caller's
        // options alone.
        device.address = answering_address;
        device.port = pair.hanging->port();
        pair.answering = std::make_unique<FakeDsmEndpoint>(device);
        if (pair.answering->is_listening()) {
            pair.port = device.port;
            return pair;
        }
    }
    // After twenty failed attempts the pair comes back empty: null pointers and port 0.
    return {};
}

// Every test resolves its own serverID, so scripted replies and recorded requests of one test
// can't be mistaken for another's even though all of them share one set of services.
class QuickConnectResolve : public testing::Test {
protected:
    // One set of services for the whole suite, so the environment is written once,
    // before any probe thread reads it. Each test uses its own serverID.
    static void SetUpTestSuite()
    {
        // Created once per suite and deleted in TearDownTestSuite.
        s_services = new FakeQuickConnect;
        s_services->export_environment();
    }
    static void TearDownTestSuite()
    {
        delete s_services;
        s_services = nullptr;
    }

    FakeQuickConnect& services() { return *s_services; }
    // The running test's name doubles as the serverID that replies are scripted for and requests
    // are filtered by.
    std::string id() const { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

    void directory_answers(Json const& reply) { services().on_server_info(services().directory_host(), id(), ServiceReply::json(reply)); }

    // Requests without a serverID are kept as well, since they can't be attributed to any one
    // test.
    std::vector<fake::ServiceRequest> requests_of_this_test(std::string const& host)
    {
        std::vector<fake::ServiceRequest> mine;
        for (auto& request : services().requests_to(host)) {
            if (request.server_id == id() || request.server_id.empty())
                mine.push_back(std::move(request));
        }
        return mine;
    }

    // Fails for any request, of this test or without a serverID, that the fake had no scripted
    // reply for, naming its command, path and host.
    void expect_no_unscripted_requests()
    {
        for (auto const& request : services().requests()) {
            if (request.server_id == id() || request.server_id.empty()) {
                EXPECT_FALSE(request.unhandled) << request.command << " " << request.path << " to " << request.service_host;
            }
        }
    }

    static inline FakeQuickConnect* s_services = nullptr;
};

TEST_F(QuickConnectResolve, DirectInterfaceWinsWithoutWaitingForAHangingOne)
{
    // Both addresses use one port, and the hanging interface is listed first in the reply below.
    auto device = two_interfaces("127.0.0.2", "127.0.0.3");
    ASSERT_NE(device.port, 0);
    // A relay_ip without a port suppresses the tunnel request and adds no candidate.
    directory_answers(Json::parse(R"([{"errno":0,"server":{"interface":[{"ip":"127.0.0.2"},{"ip":"127.0.0.3"}]},
        "service":{"relay_ip":"127.0.0.9","port":)"
        + std::to_string(device.port) + "}}]"));

    auto result = resolve(id());

    ASSERT_TRUE(result.has_value()) << result.error();
    // The third field is true here, while the plain-HTTP test below gets false for a device
    // without TLS.
    EXPECT_EQ(*result, (QuickConnectResult { "127.0.0.3", device.port, true }));
    // The hanging interface was probed first and is still being probed: the answer
    // did not wait for its time-out, and the probe was not cancelled.
    ASSERT_TRUE(eventually([&] { return device.hanging->accepted() >= 1; }));
    // A connection still open after resolve returned shows the hanging probe outlived the answer.
    EXPECT_GE(device.hanging->open_connections(), 1u);

    auto directory = requests_of_this_test(services().directory_host());
    ASSERT_EQ(directory.size(), 1u);
    EXPECT_EQ(directory[0].path, "/Serv.php");
    EXPECT_EQ(directory[0].body, make_payload(id()));
    // The control host saw nothing because the relay_ip came without a port, so no tunnel was
    // asked for.
    EXPECT_TRUE(requests_of_this_test(services().control_host()).empty());
    expect_no_unscripted_requests();
}

// The only interface speaks plain HTTP, so the HTTPS probe fails and the plain-HTTP twin of the
// same address and port wins, flagged false.
TEST_F(QuickConnectResolve, PlainHttpTwinWinsWhenTheDeviceServesOnlyHttp)
{
    FakeDsmEndpoint device({ .tls = fake::Tls::Off });
    ASSERT_TRUE(device.is_listening());
    directory_answers({ { "errno", 0 }, { "server", { { "interface", { { { "ip", "127.0.0.1" } } } } } },
        { "service", { { "port", device.port() }, { "relay_ip", "127.0.0.9" } } } });

    auto result = resolve(id());

    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, (QuickConnectResult { "127.0.0.1", device.port(), false }));
}

// The directory redirects with errno 4 and a site list: 5 is not a host, refusing_site refuses,
// busy_site answers 503, the entry with a path is skipped, and good_site answers. Its reply is an
// array whose first element carries errno 4; the device comes from the second.
TEST_F(QuickConnectResolve, RegionalSitesAreTriedInOrderUntilOneAnswers)
{
    FakeDsmEndpoint device({});
    ASSERT_TRUE(device.is_listening());
    auto busy_site = services().add_site();
    auto good_site = services().add_site();
    // A port with nothing listening, so connecting is refused.
    std::string const refusing_site = "127.0.0.1:" + std::to_string(fake::closed_port());
    services().on_server_info(busy_site, id(), ServiceReply::text("<html>busy</html>", 503));
    services().on_server_info(good_site, id(),
        ServiceReply::json(Json::parse(R"([{"errno":4},{"errno":0,"server":{"interface":[{"ip":"127.0.0.1"}]},
            "service":{"relay_ip":"x","port":)"
            + std::to_string(device.port()) + "}}]")));
    // A site host that would put a path into the request URL is skipped, like a site
    // without a host.
    directory_answers({ { { "errno", 4 }, { "errinfo", "moved" },
        { "sites", { 5, refusing_site, { { "host", busy_site } }, good_site + "/steal?", { { "host", good_site } } } } } });

    auto result = resolve(id());

    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, (QuickConnectResult { "127.0.0.1", device.port(), true }));
    // One request each: a 503 is not retried, and the skipped path entry added no request to
    // good_site beyond the one from its object entry.
    EXPECT_EQ(requests_of_this_test(busy_site).size(), 1u);
    auto at_good_site = requests_of_this_test(good_site);
    ASSERT_EQ(at_good_site.size(), 1u);
    EXPECT_EQ(at_good_site[0].path, "/Serv.php");
    EXPECT_EQ(at_good_site[0].body, make_payload(id()));
    expect_no_unscripted_requests();
}

// The first site itself redirects to a second one; that second hop is never taken, so resolution
// fails and the second site is never asked.
TEST_F(QuickConnectResolve, RegionalRepliesAreNotFollowedFurther)
{
    auto first_site = services().add_site();
    auto second_site = services().add_site();
    services().on_server_info(first_site, id(),
        ServiceReply::json({ { "errno", 4 }, { "sites", { second_site } } }));
    services().on_server_info(second_site, id(), ServiceReply::json({ { "errno", 0 } }));
    directory_answers({ { "errno", 4 }, { "sites", { first_site } } });

    auto result = resolve(id());

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "QuickConnect: all regional servers failed");
    EXPECT_TRUE(requests_of_this_test(second_site).empty());
}

// The only interface refuses and the service has no relay_ip, so a tunnel is requested from the
// default control host, whose relay_ip and relay_port lead to the device.
TEST_F(QuickConnectResolve, TunnelFromTheDefaultControlHost)
{
    FakeDsmEndpoint device({});
    ASSERT_TRUE(device.is_listening());
    auto const refused = fake::closed_port();
    directory_answers(Json::parse(R"([{"errno":0,"server":{"interface":[{"ip":"127.0.0.1"}]},"service":{"port":)"
        + std::to_string(refused) + "}}]"));
    services().on_tunnel(services().control_host(), id(),
        ServiceReply::json(Json::parse(R"([{"errno":0,"service":{"relay_ip":"127.0.0.1","relay_port":)"
            + std::to_string(device.port()) + "}}]")));

    auto result = resolve(id());

    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, (QuickConnectResult { "127.0.0.1", device.port(), true }));
    auto tunnel = requests_of_this_test(services().control_host());
    ASSERT_EQ(tunnel.size(), 1u);
    EXPECT_EQ(tunnel[0].body, make_tunnel_payload(id()));
    expect_no_unscripted_requests();
}

// An env.control_host in the server info sends the tunnel request there instead, and this tunnel
// reply names the device through https_ip and https_port.
TEST_F(QuickConnectResolve, TunnelFromTheControlHostTheServerInfoNames)
{
    FakeDsmEndpoint device({});
    ASSERT_TRUE(device.is_listening());
    auto named_control = services().add_site();
    directory_answers({ { "errno", 0 }, { "env", { { "control_host", named_control } } } });
    services().on_tunnel(named_control, id(),
        ServiceReply::json({ { "service", { { "https_ip", "127.0.0.1" }, { "https_port", device.port() } } } }));

    auto result = resolve(id());

    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, (QuickConnectResult { "127.0.0.1", device.port(), true }));
    EXPECT_EQ(requests_of_this_test(named_control).size(), 1u);
    EXPECT_TRUE(requests_of_this_test(services().control_host()).empty());
}

// Three candidates all fail: the interface on the refused service port, the external address on
// ext_port where not_dsm sends a non-DSM error, and the unresolvable name. The result is the name
// on the service port, refused, not on ext_port.
TEST_F(QuickConnectResolve, NoProbeSucceedsSoTheFirstHostNameIsAnsweredUnprobed)
{
    auto const refused = fake::closed_port();
    FakeDsmEndpoint not_dsm({ .body = R"({"error":{"code":119},"success":false})" });
    ASSERT_TRUE(not_dsm.is_listening());
    // The ".invalid" name never resolves, so its probe fails too.
    directory_answers(Json::parse(R"({"errno":0,"server":{"interface":[{"ip":"127.0.0.1"}],"external":{"ip":"127.0.0.1"},
        "ddns":"nas.invalid"},"service":{"relay_ip":"x","port":)"
        + std::to_string(refused)
        + R"(,"ext_port":)" + std::to_string(not_dsm.port()) + "}}"));

    auto result = resolve(id());

    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, (QuickConnectResult { "nas.invalid", refused, true }));
    // not_dsm was probed, so the unprobed name came after the probes failed, not in their place.
    EXPECT_GE(not_dsm.probes_seen(), 1u);
}

// Each case uses its own serverID, the test name plus the case name, so scripts of one case can't
// answer another within this one test.
TEST_F(QuickConnectResolve, FailuresAreReportedWithTheirTexts)
{
    auto const refused = std::to_string(fake::closed_port());
    struct Case {
        char const* name;
        ServiceReply directory_reply;
        std::optional<ServiceReply> tunnel_reply;
        std::string expected;
    };
    // Without a ddns name there is no unprobed fallback, so the last case, where every address
    // refuses, ends in "not reachable" rather than a result. A tunnel reply that is not JSON is
    // reported as no endpoints, not as a parse error.
    std::vector<Case> const cases = {
        { "a directory reply that is not JSON", ServiceReply::text("<html>502 Bad Gateway</html>", 502), {},
            "QuickConnect parse error: " },
        { "an unusable object reply without errinfo", ServiceReply::json({ { "errno", 4 }, { "sites", Json::array() } }), {},
            "QuickConnect error: unknown" },
        { "an unusable array reply", ServiceReply::json({ { { "errno", 4 }, { "errinfo", "ID not found" } } }, 404), {},
            "QuickConnect error: ID not found" },
        { "no candidate and no tunnel request", ServiceReply::json({ { "errno", 0 }, { "service", { { "relay_ip", "x" } } } }), {},
            "QuickConnect: no endpoints found" },
        { "no candidate and a tunnel that offers none", ServiceReply::json({ { "errno", 0 } }),
            ServiceReply::json({ { { "errno", 0 } } }), "QuickConnect: no endpoints found" },
        { "no candidate and a tunnel reply that is not JSON", ServiceReply::json(Json::array({ { { "errno", 0 } } })),
            ServiceReply::text("oops", 500), "QuickConnect: no endpoints found" },
        { "every candidate an IPv4 address that refuses",
            ServiceReply::json(Json::parse(R"({"server":{"interface":[{"ip":"127.0.0.1"}],"external":{"ip":"127.0.0.2"}},
                "service":{"relay_ip":"x","port":)"
                + refused + "}}")),
            {}, "QuickConnect: none of the resolved endpoints are reachable" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        std::string const server_id = id() + "-" + test.name;
        services().on_server_info(services().directory_host(), server_id, test.directory_reply);
        // Only cases that expect a tunnel request script one; an unscripted one would show as
        // unhandled below.
        if (test.tunnel_reply)
            services().on_tunnel(services().control_host(), server_id, *test.tunnel_reply);

        auto result = resolve(server_id);

        ASSERT_FALSE(result.has_value());
        // A prefix match, since a parse error goes on with the parser's own text.
        EXPECT_TRUE(result.error().starts_with(test.expected)) << result.error();
        for (auto const& request : services().requests()) {
            if (request.server_id == server_id) {
                EXPECT_FALSE(request.unhandled) << request.command << " to " << request.service_host;
            }
        }
    }
}

// Both hosts fail before any reply: one refuses the connection, the other fails the TLS check.
// Neither error may name the Serv.php path.
TEST_F(QuickConnectResolve, DirectoryTransportFailuresNameNoUrl)
{
    // A directory that refuses connections, and one whose certificate is not valid for
    // the address it is reached at (the test CA signed it for 127.0.0.1 only).
    FakeDsmEndpoint wrong_certificate({ .address = "127.0.0.2" });
    ASSERT_TRUE(wrong_certificate.is_listening());
    std::string const hosts[] = {
        "127.0.0.1:" + std::to_string(fake::closed_port()),
        "127.0.0.2:" + std::to_string(wrong_certificate.port()),
    };
    for (auto const& host : hosts) {
        auto settings = services().settings();
        settings.directory_host = host;

        auto result = resolve(id(), settings);

        ASSERT_FALSE(result.has_value()) << host;
        EXPECT_TRUE(result.error().starts_with("QuickConnect request failed: ")) << result.error();
        EXPECT_EQ(result.error().find("Serv.php"), std::string::npos) << result.error();
    }
    // Zero probes shows the handshake failed before any request reached the endpoint.
    EXPECT_EQ(wrong_certificate.probes_seen(), 0u);
}

TEST_F(QuickConnectResolve, RaceGivesUpAtItsDeadlineAndLeavesProbesRunning)
{
    SilentListener hanging;
    ASSERT_TRUE(hanging.is_listening());
    QuickConnectResult const stuck { "127.0.0.1", hanging.port(), true };
    QuickConnectResult const name { "nas.invalid", hanging.port(), true };
    // The race waits 200 ms while each probe may run 4 s, so probes are still running when the
    // race gives up.
    RaceLimits const short_wait { .wait = 200ms, .probe = 4000ms };

    // With only an address, the race runs out at its deadline and fails.
    auto only_addresses = probe_first({ stuck }, short_wait);
    ASSERT_FALSE(only_addresses.has_value());
    EXPECT_EQ(only_addresses.error(), "QuickConnect: none of the resolved endpoints are reachable");

    // With a name among the candidates the same race answers with the name, although its own probe
    // can't succeed.
    auto with_a_name = probe_first({ stuck, name }, short_wait);
    ASSERT_TRUE(with_a_name.has_value()) << with_a_name.error();
    EXPECT_EQ(*with_a_name, name);

    // Both races answered while their probes of the hanging port were still open.
    ASSERT_TRUE(eventually([&] { return hanging.accepted() >= 4; }));
    EXPECT_GE(hanging.open_connections(), 1u);
}

// From the cases: a probe succeeds when the body contains both "success" and SYNO.API.Auth,
// whether JSON or not and even with success false; a body missing either one fails.
TEST(QuickConnectProbe, SucceedsOnlyOnAReplyThatNamesTheAuthApi)
{
    struct Case {
        char const* body; // empty: the device's own reply to the probe's query
        bool succeeds;
    };
    Case const cases[] = {
        { "", true },
        { R"({"success":false,"data":{"SYNO.API.Auth":{}}})", true },
        { R"(<p>"success" SYNO.API.Auth</p>)", true },
        { R"({"error":{"code":119},"success":false})", false },
        { R"(<html>SYNO.API.Auth</html>)", false },
        { R"({"success":true,"data":{}})", false },
    };
    fake::test_ca_file(); // the probes accept any certificate, so TARVELO_CA_FILE is not needed
    for (auto const& test : cases) {
        FakeDsmEndpoint device({ .body = test.body });
        ASSERT_TRUE(device.is_listening());
        auto probe = probe_single({ "127.0.0.1", device.port(), true });
        EXPECT_EQ(probe.has_value(), test.succeeds) << test.body;
        if (!test.succeeds) {
            // A reply that isn't the device's is always reported as exactly "Not DSM".
            EXPECT_EQ(probe.error(), "Not DSM");
        }
    }
}

// A refused port and HTTPS spoken to a plain-HTTP port fail in transport, so their errors differ
// from "Not DSM" and must not show the /webapi path.
TEST(QuickConnectProbe, TransportFailuresFailWithTheirOwnTextAndNoUrl)
{
    FakeDsmEndpoint plain_http({ .tls = fake::Tls::Off });
    ASSERT_TRUE(plain_http.is_listening());
    QuickConnectResult const targets[] = {
        { "127.0.0.1", fake::closed_port(), true },
        { "127.0.0.1", plain_http.port(), true }, // HTTPS to a device that speaks plain HTTP
    };
    for (auto const& target : targets) {
        auto probe = probe_single(target);
        // identity() names the target that failed.
        ASSERT_FALSE(probe.has_value()) << target.identity();
        EXPECT_NE(probe.error(), "Not DSM");
        EXPECT_EQ(probe.error().find("/webapi"), std::string::npos) << probe.error();
    }
}

}
}
