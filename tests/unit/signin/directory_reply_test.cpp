// The requests sent to the QuickConnect services and how their replies are read.

#include "signin/quickconnect.h"
#include "signin/quickconnect_reply.h"

#include <gtest/gtest.h>

namespace tarvelo::quickconnect {
namespace {

TEST(QuickConnectDirectoryReply, RequestBodiesAreExact)
{
    // Two get_server_info commands go out, the HTTPS id first and then the HTTP one, differing
    // only in id. dump writes the keys sorted.
    EXPECT_EQ(make_payload("MyId").dump(),
        R"([{"command":"get_server_info","id":"mainapp_https","is_gofile":false,"path":"","serverID":"MyId",)"
        R"("stop_when_error":false,"stop_when_success":false,"version":1},)"
        R"({"command":"get_server_info","id":"mainapp_http","is_gofile":false,"path":"","serverID":"MyId",)"
        R"("stop_when_error":false,"stop_when_success":false,"version":1}])");
    // The tunnel payload holds a single request_tunnel with stop_when_success true, unlike the
    // server-info pair.
    EXPECT_EQ(make_tunnel_payload("MyId").dump(),
        R"([{"command":"request_tunnel","id":"mainapp_https","is_gofile":false,"path":"","serverID":"MyId",)"
        R"("stop_when_error":false,"stop_when_success":true,"version":1}])");
    // The ID travels as JSON text, so quotes in it cannot change the request.
    EXPECT_EQ(make_payload(R"(a","x":"1)")[0]["serverID"], R"(a","x":"1)");
}

TEST(QuickConnectDirectoryReply, ChoosesTheServerInfoOrTheSitesOrAnError)
{
    enum class Outcome {
        Info,
        Sites,
        Error,
    };
    struct Case {
        char const* reply;
        Outcome outcome;
        char const* expected; // the info or sites as JSON, or the error text
    };
    // From an array, the first element whose errno is the integer 0, absent or null is the info.
    // Failing that, the first non-empty sites array is used. Otherwise the result is the first
    // element's errinfo, kept even when empty, or "unknown error". A single object is read the
    // same way, except that its fallback text is "unknown".
    Case const cases[] = {
        { R"([{"errno":4},{"errno":0,"n":2},{"errno":0,"n":3}])", Outcome::Info, R"({"errno":0,"n":2})" },
        { R"([{"n":1}])", Outcome::Info, R"({"n":1})" },
        { R"([{"errno":null,"n":1}])", Outcome::Info, R"({"errno":null,"n":1})" },
        { R"({"errno":0,"n":1})", Outcome::Info, R"({"errno":0,"n":1})" },
        { R"([{"errno":4,"sites":[]},{"errno":4,"sites":["eu.example"]}])", Outcome::Sites, R"(["eu.example"])" },
        { R"({"errno":4,"sites":[{"host":"eu.example"}]})", Outcome::Sites, R"([{"host":"eu.example"}])" },
        { R"([{"errno":4,"errinfo":"not found"}])", Outcome::Error, "QuickConnect error: not found" },
        { R"([{"errno":4,"errinfo":""}])", Outcome::Error, "QuickConnect error: " },
        { R"([{"errno":4}])", Outcome::Error, "QuickConnect error: unknown error" },
        { R"([{"errno":4},{"errno":4,"errinfo":"second"}])", Outcome::Error, "QuickConnect error: unknown error" },
        { R"([])", Outcome::Error, "QuickConnect error: unknown error" },
        { R"({"errno":4,"sites":[]})", Outcome::Error, "QuickConnect error: unknown" },
        { R"({"errno":4,"errinfo":"gone","sites":{}})", Outcome::Error, "QuickConnect error: gone" },
        { R"({"errno":4,"errinfo":7})", Outcome::Error, "QuickConnect error: unknown" },
        // Only the integer 0 counts as no error.
        { R"({"errno":0.0})", Outcome::Error, "QuickConnect error: unknown" },
        { R"({"errno":"0"})", Outcome::Error, "QuickConnect error: unknown" },
        { R"({"errno":false})", Outcome::Error, "QuickConnect error: unknown" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.reply);
        auto choice = choose_server_info(Json::parse(test.reply));
        switch (test.outcome) {
        case Outcome::Info:
            ASSERT_TRUE(std::holds_alternative<Json>(choice));
            EXPECT_EQ(std::get<Json>(choice), Json::parse(test.expected));
            break;
        case Outcome::Sites:
            ASSERT_TRUE(std::holds_alternative<UseRegionalSites>(choice));
            EXPECT_EQ(std::get<UseRegionalSites>(choice).sites, Json::parse(test.expected));
            break;
        case Outcome::Error:
            ASSERT_TRUE(std::holds_alternative<std::string>(choice));
            EXPECT_EQ(std::get<std::string>(choice), test.expected);
            break;
        }
    }
}

TEST(QuickConnectDirectoryReply, TunnelReplyOffersTheRelayThenTheHttpsRelay)
{
    struct Case {
        char const* reply;
        char const* endpoint; // identity, or the error text
    };
    // Only the first element, or the object itself, is read, and its errno is ignored. A plain
    // relay_ip with a positive relay_port wins; otherwise https_ip with an integer https_port mod
    // 65536 is used, so 70000 gives 4464.
    Case const cases[] = {
        { R"([{"service":{"relay_ip":"203.0.113.9","relay_port":40001,"https_ip":"203.0.113.8","https_port":443}}])",
            "203.0.113.9:40001:true" },
        { R"({"errno":9,"service":{"relay_ip":"203.0.113.9","relay_port":40001}})", "203.0.113.9:40001:true" },
        { R"([{"service":{"relay_ip":"203.0.113.9","relay_port":0,"https_ip":"203.0.113.8","https_port":443}}])",
            "203.0.113.8:443:true" },
        { R"([{"service":{"relay_ip":"","relay_port":1,"https_ip":"203.0.113.8","https_port":70000}}])",
            "203.0.113.8:4464:true" },
        { R"([{"service":{"https_ip":"203.0.113.8","https_port":443.0}}])", "No relay tunnel available" },
        { R"([{"service":{"relay_ip":"evil.example/x?","relay_port":1}}])", "No relay tunnel available" },
        { R"([{"env":{"relay_region":"us"},"server":{"pingpong_path":"/webman/pingpong.cgi"}}])", "No relay tunnel available" },
        { R"([])", "No relay tunnel available" },
        { R"([{"errno":0},{"service":{"relay_ip":"203.0.113.9","relay_port":1}}])", "No relay tunnel available" },
    };
    for (auto const& test : cases) {
        auto endpoint = tunnel_endpoint(Json::parse(test.reply));
        EXPECT_EQ(endpoint ? endpoint->identity() : endpoint.error(), test.endpoint) << test.reply;
    }
}

TEST(QuickConnectDirectoryReply, ReadsValueKinds)
{
    struct PortCase {
        char const* value;
        std::optional<std::uint16_t> port;
        std::optional<std::uint16_t> positive_port;
    };
    // port_number takes any non-negative JSON integer mod 65536: 65536 gives 0, 65537 gives 1, and
    // 2^64-1 gives 65535. positive_port_number also refuses 0. Floats, strings, null and booleans
    // give nullopt from both.
    PortCase const ports[] = {
        { "5001", 5001, 5001 },
        { "0", 0, std::nullopt },
        { "65536", 0, std::nullopt },
        { "65537", 1, 1 },
        { "18446744073709551615", 65535, 65535 },
        { "-1", std::nullopt, std::nullopt },
        { "5001.0", std::nullopt, std::nullopt },
        { "\"5001\"", std::nullopt, std::nullopt },
        { "null", std::nullopt, std::nullopt },
        { "true", std::nullopt, std::nullopt },
    };
    for (auto const& test : ports) {
        EXPECT_EQ(port_number(Json::parse(test.value)), test.port) << test.value;
        EXPECT_EQ(positive_port_number(Json::parse(test.value)), test.positive_port) << test.value;
    }

    // text accepts any non-empty string, including whitespace only. is_plain_host is the check
    // that refuses "   ".
    EXPECT_EQ(text(Json("   ")), "   ");
    EXPECT_EQ(text(Json("")), std::nullopt);
    EXPECT_EQ(text(Json(5)), std::nullopt);
    EXPECT_EQ(text(Json()), std::nullopt);
}

TEST(QuickConnectDirectoryReply, AcceptsOnlyPlainHostsForUrls)
{
    struct Case {
        std::string_view host;
        bool plain;
    };
    // A colon is allowed, so host:port passes. Empty or blank text, '/', '?', '#', '@', backslash,
    // whitespace and control bytes including NUL and DEL are refused.
    Case const cases[] = {
        { "nas.example.com", true },
        { "192.168.1.20", true },
        { "127.0.0.1:8443", true },
        { "synr-cn3.NAME.direct.quickconnect.cn", true },
        { "", false },
        { "   ", false },
        { "evil.example/path", false },
        { "evil.example?x=", false },
        { "evil.example#", false },
        { "user@evil.example", false },
        { "evil.example\\x", false },
        { "nas example", false },
        { "nas\texample", false },
        { "nas\r\nHost: x", false },
        { std::string_view("nas\0x", 5), false },
        { "nas\x7f", false },
    };
    for (auto const& test : cases)
        EXPECT_EQ(is_plain_host(test.host), test.plain) << "host: \"" << test.host << "\"";
}

TEST(QuickConnectDirectoryReply, ParseErrorsAreDescribedNotThrown)
{
    // A complete JSON value parses. Non-JSON, empty, cut-off and trailing-text bodies come back as
    // an error mentioning "parse error" instead of an exception.
    EXPECT_EQ(parse_body(R"({"a":[1]})").value(), Json::parse(R"({"a":[1]})"));
    for (char const* body : { "<html>502 Bad Gateway</html>", "", "{\"a\":", "[1] trailing" }) {
        auto parsed = parse_body(body);
        ASSERT_FALSE(parsed.has_value()) << body;
        EXPECT_NE(parsed.error().find("parse error"), std::string::npos) << parsed.error();
    }
}

}
}
