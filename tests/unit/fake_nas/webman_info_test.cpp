// The info page that visitors without a session read: what it tells of the device,
// and that only a GET of that one page answers it.

#include "device_client.h"

#include <gtest/gtest.h>

namespace tarvelo::fake::testing {
namespace {

ErrorOr<Reply> fetch(FakeNas const& nas, Scheme scheme, std::string const& method, std::string const& path)
{
    http::Client client({ .connect_timeout = std::chrono::seconds(5), .tls = http::TlsCheck::AcceptAny }); // no time-out: the fake's reply ends it
    auto const base = scheme == Scheme::Https ? nas.https_url() : nas.http_url();
    auto response = TRY(client.send({ method, base + path, {}, "" }));
    return Reply { response.status, response.body };
}

TEST(FakeNasWebmanInfo, TellsModelNameAndReleaseOfTheCurrentState)
{
    FakeNas nas;
    for (auto scheme : { Scheme::Https, Scheme::Http }) {
        auto reply = fetch(nas, scheme, "GET", "/webman/info.cgi");
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->json(), (Json { { "data", { { "hostname", "tarvelo-nas" }, { "model", "DS923+" }, { "version", "DSM 7.2.1-69057 Update 5" } } }, { "success", true } }));
    }

    // The page follows the state; a device without host name or release text leaves
    // those members out rather than sending empty or null ones.
    nas.with_state([](NasState& state) {
        state.system.device.model = "RS1221+";
        state.system.device.hostname.reset();
        state.system.device.version_string.reset();
    });
    auto reply = fetch(nas, Scheme::Https, "GET", "/webman/info.cgi");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->json(), (Json { { "data", { { "model", "RS1221+" } } }, { "success", true } }));

    auto requests = nas.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "/webman/info.cgi");
    EXPECT_EQ(requests.back().script, "info.cgi");
    EXPECT_TRUE(nas.unhandled_requests().empty());
}

TEST(FakeNasWebmanInfo, OtherMethodsAndPagesStayUnhandled)
{
    FakeNas nas;
    struct Case {
        char const* method;
        char const* path;
    } const cases[] = {
        { "POST", "/webman/info.cgi" },
        { "GET", "/webman/login.cgi" },
        // Only /webapi/ serves the API, whatever the file name.
        { "GET", "/webman/query.cgi?api=SYNO.API.Info&version=1&method=query" },
        { "GET", "/info.cgi" },
    };
    for (auto const& c : cases) {
        nas.clear_requests();
        auto reply = fetch(nas, Scheme::Https, c.method, c.path);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->status, 500) << c.method << " " << c.path;
        EXPECT_EQ(nas.unhandled_requests().size(), 1u) << c.method << " " << c.path;
    }
}

TEST(FakeNasWebmanInfo, FaultsCanAimAtThePage)
{
    FakeNas nas;
    nas.script(Fault::not_json("").on_script("info.cgi"));
    DeviceClient device(nas);
    EXPECT_EQ(device.call("query.cgi", { { "api", "SYNO.API.Info" }, { "version", "1" }, { "method", "query" }, { "query", "SYNO.API.Auth" } })["success"], true);
    auto reply = fetch(nas, Scheme::Https, "GET", "/webman/info.cgi");
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(reply->json().is_discarded()) << reply->body;
}

}
}
