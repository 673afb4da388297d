// The candidate endpoints built from a server info, the probes started for them, and
// the endpoint answered when no probe wins.

#include "signin/quickconnect.h"

#include <gtest/gtest.h>

namespace tarvelo::quickconnect {
namespace {

std::vector<std::string> identities(Candidates const& candidates)
{
    std::vector<std::string> result;
    for (auto const& candidate : candidates)
        result.push_back(candidate.identity());
    return result;
}

// build_candidates passes this host to the tunnel request when the server info names no control
// host, or names one that is not a plain host.
constexpr char const* default_control = "control.default.example";

TEST(QuickConnectCandidates, FollowTheirOrderAndRules)
{
    struct Case {
        char const* name;
        char const* server_info;
        std::optional<std::string> tunnel_asked_of; // control host of the tunnel request, if one is made
        std::vector<std::string> expected;
    };
    // The first case fixes the order: interfaces, external with ext_port then port, smartdns
    // external, host and lan, ddns, relay_ip:relay_port, relay_dn with the service port, then the
    // HTTPS relay. In these cases a tunnel is asked for only when the service has no relay_ip,
    // which is why most set relay_ip to "x".
    std::vector<Case> const cases = {
        { "every kind, in order",
            R"({"errno":0,
                "server":{"interface":[{"ip":"192.168.0.135"},{"ip":"10.0.0.2"}],"external":{"ip":"203.0.113.7"},"ddns":"nas.ddns.example"},
                "service":{"port":5001,"ext_port":15001,"relay_ip":"198.51.100.3","relay_port":56839,
                           "relay_dn":"synr.relay.example","https_ip":"198.51.100.4","https_port":443},
                "smartdns":{"external":"ext.direct.example","host":"host.direct.example","lan":["lan1.direct.example","lan2.direct.example"]}})",
            std::nullopt,
            { "192.168.0.135:5001:true", "10.0.0.2:5001:true", "203.0.113.7:15001:true", "203.0.113.7:5001:true",
                "ext.direct.example:5001:true", "host.direct.example:5001:true", "lan1.direct.example:5001:true",
                "lan2.direct.example:5001:true", "nas.ddns.example:5001:true", "198.51.100.3:56839:true",
                "synr.relay.example:5001:true", "198.51.100.4:443:true" } },
        { "no service: port 5001 and a tunnel from the default control host",
            R"({"errno":0,"server":{"interface":[{"ip":"192.168.0.135"}]}})",
            default_control,
            { "192.168.0.135:5001:true", "tunnel.example:40000:true" } },
        { "the tunnel sits between the relay host name and the HTTPS relay",
            R"({"env":{"control_host":"ukc.control.example"},
                "service":{"port":443,"relay_dn":"synr.relay.example","https_ip":"198.51.100.4","https_port":8443}})",
            "ukc.control.example",
            { "synr.relay.example:443:true", "tunnel.example:40000:true", "198.51.100.4:8443:true" } },
        { "a relay_ip without relay_port adds nothing and asks for no tunnel",
            R"({"service":{"relay_ip":"198.51.100.3"},"server":{"interface":[{"ip":"192.168.0.135"}]}})",
            std::nullopt,
            { "192.168.0.135:5001:true" } },
        { "the service port is read as a non-negative integer modulo 65536",
            R"({"service":{"port":70001,"relay_ip":"x"},"server":{"interface":[{"ip":"a"}]}})",
            std::nullopt, { "a:4465:true" } },
        { "a floating-point or negative port falls back to 5001",
            R"({"service":{"port":443.0,"ext_port":-5,"relay_ip":"x"},"server":{"interface":[{"ip":"a"}],"external":{"ip":"b"}}})",
            std::nullopt, { "a:5001:true", "b:5001:true" } },
        { "ext_port 0 adds no candidate; ext_port equal to P is a duplicate kept for the race to drop",
            R"({"service":{"port":5001,"ext_port":5001,"relay_ip":"x"},"server":{"external":{"ip":"203.0.113.7"}}})",
            std::nullopt, { "203.0.113.7:5001:true", "203.0.113.7:5001:true" } },
        { "a ddns of exactly NULL means none",
            R"({"service":{"relay_ip":"x"},"server":{"ddns":"NULL"},"smartdns":{"lan":[]}})",
            std::nullopt, {} },
        { "lower-case null is a host name",
            R"({"service":{"relay_ip":"x"},"server":{"ddns":"null"}})",
            std::nullopt, { "null:5001:true" } },
        { "values of the wrong kind count as absent",
            R"({"service":{"relay_ip":"x","relay_dn":5},
                "server":{"interface":[{"ip":""},{"ip":7},{"name":"eth0"},"192.168.0.9",{"ip":"192.168.0.10"}],"external":"203.0.113.7"},
                "smartdns":{"host":"","lan":["lan.example",3,null,""]}})",
            std::nullopt, { "192.168.0.10:5001:true", "lan.example:5001:true" } },
        { "an interface member that is not an array adds nothing",
            R"({"service":{"relay_ip":"x"},"server":{"interface":{"ip":"192.168.0.135"}}})",
            std::nullopt, {} },
        { "host texts that could reshape a URL are left out",
            R"({"service":{"relay_ip":"x","relay_dn":"relay.example/evil?","https_ip":"a@b","https_port":443},
                "server":{"interface":[{"ip":"192.168.0.1/x"},{"ip":"192.168.0.2#"},{"ip":"   "},{"ip":"192.168.0.3"}],"ddns":"nas example"},
                "smartdns":{"lan":["lan\r\n.example","lan.example"]}})",
            std::nullopt, { "192.168.0.3:5001:true", "lan.example:5001:true" } },
        { "a control host that could reshape a URL gives way to the default",
            R"({"env":{"control_host":"evil.example/steal?"}})",
            default_control, { "tunnel.example:40000:true" } },
    };

    // Each case gets a fresh stub that records every control host asked. It answers
    // tunnel.example:40000 over HTTPS, so the tunnel's place in the order is visible.
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> asked;
        auto tunnel = [&](std::string const& control_host) -> std::optional<QuickConnectResult> {
            asked.push_back(control_host);
            return QuickConnectResult { "tunnel.example", 40000, true };
        };
        auto candidates = build_candidates(Json::parse(test.server_info), default_control, tunnel);
        EXPECT_EQ(identities(candidates), test.expected);
        // The recorded list must hold exactly one host, so the tunnel is requested once at most.
        if (test.tunnel_asked_of) {
            EXPECT_EQ(asked, std::vector<std::string> { *test.tunnel_asked_of });
        } else {
            EXPECT_TRUE(asked.empty());
        }
    }

    // A tunnel request that fails adds nothing.
    auto no_tunnel = [](std::string const&) -> std::optional<QuickConnectResult> { return std::nullopt; };
    // A failed tunnel adds nothing. A server info that is not an object, such as 42, also yields
    // no candidates.
    EXPECT_TRUE(build_candidates(Json::parse(R"({"errno":0})"), default_control, no_tunnel).empty());
    EXPECT_TRUE(build_candidates(Json(42), default_control, no_tunnel).empty());
}

TEST(QuickConnectCandidates, ProbePlanDropsDuplicatesAndAddsPlainHttpTwins)
{
    Candidates const candidates = {
        { "192.168.0.135", 443, true },
        { "192.168.0.135", 443, true },
        { "192.168.0.136", 5001, true },
        { "nas.example", 5001, true },
        { "192.168.0.136", 5001, true },
        { "nas.example", 8080, false },
    };
    // The HTTPS entry on 443 gains a plain-HTTP twin right after it, and the 5001 entries gain
    // none. The plain-HTTP 8080 entry comes out twice.
    EXPECT_EQ(identities(probe_plan(candidates)),
        (std::vector<std::string> { "192.168.0.135:443:true", "192.168.0.135:443:false", "192.168.0.136:5001:true",
            "nas.example:5001:true", "nas.example:8080:false", "nas.example:8080:false" }));
}

TEST(QuickConnectCandidates, UnprobedFallbackIsTheFirstHostName)
{
    struct Case {
        Candidates candidates;
        std::string answer; // identity, or the error text
    };
    // The answer is the first candidate whose host does not start with a digit. If every host
    // starts with one, the result is the error text.
    Case const cases[] = {
        { { { "192.168.1.20", 5001, true }, { "203.0.113.7", 5001, true }, { "nas.ddns.example", 5001, true } },
            "nas.ddns.example:5001:true" },
        { { { "192.168.1.20", 443, true }, { "first.example", 443, true }, { "second.example", 443, true } },
            "first.example:443:true" },
        { { { "192.168.1.20", 5001, true }, { "203.0.113.7", 5001, true } },
            "QuickConnect: none of the resolved endpoints are reachable" },
        // Only the first character decides: a name that begins with a digit counts as an address.
        { { { "1nas.example", 5001, true }, { "-nas.example", 5001, true } }, "-nas.example:5001:true" },
    };
    for (auto const& test : cases) {
        auto answer = unprobed_fallback(test.candidates);
        // Success and failure are compared as one string: the identity when a candidate is chosen,
        // otherwise the error text.
        EXPECT_EQ(answer ? answer->identity() : answer.error(), test.answer);
    }
}

}
}
