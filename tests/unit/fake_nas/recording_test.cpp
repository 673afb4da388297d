// What the fake device records of each request, and how it answers requests it
// does not know.

#include "device_client.h"

#include <gtest/gtest.h>

namespace tarvelo::fake::testing {
namespace {

TEST(FakeNasRecording, QueryFormAndHeadersAreRecordedDecoded)
{
    FakeNas nas;
    DeviceClient device(nas);
    ASSERT_EQ(device.login("admin", "admin-password")["success"], true);
    // Clearing after sign-in drops the login traffic from the record, so the GET and POST below
    // are exactly the first and second recorded requests.
    nas.clear_requests();

    // The note value holds a space, an ampersand, a slash and a non-ASCII letter; the record is
    // expected to give it back unchanged, so query values are stored decoded.
    ASSERT_TRUE(device.get("entry.cgi", { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" }, { "note", "a b&c/ü" } }));
    // POST parameters travel as form fields, so this request's record has an empty query and a
    // filled form, the reverse of the GET.
    ASSERT_TRUE(device.post("entry.cgi", { { "api", "SYNO.Core.Package" }, { "version", "2" }, { "method", "list" }, { "list", "[\"x\",\"y\"]" } }));

    auto requests = nas.requests();
    ASSERT_EQ(requests.size(), 2u);
    auto const& get = requests[0];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.path, "/webapi/entry.cgi");
    EXPECT_EQ(get.script, "entry.cgi");
    EXPECT_EQ(get.scheme, Scheme::Https);
    EXPECT_EQ(get.query.at("note"), "a b&c/ü");
    // The client adds _sid from its session on its own: on the GET it lands in the query, on the
    // POST in the form.
    EXPECT_EQ(get.query.at("_sid"), device.sid());
    EXPECT_TRUE(get.form.empty());
    // The header is looked up by the lower-case name x-syno-token and must carry the token the
    // client received at sign-in.
    EXPECT_EQ(get.header("x-syno-token"), device.synotoken());
    EXPECT_FALSE(get.unhandled);

    auto const& post = requests[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_TRUE(post.query.empty());
    EXPECT_EQ(post.form.at("list"), "[\"x\",\"y\"]");
    EXPECT_EQ(post.form.at("_sid"), device.sid());
    // api() and api_method() read the api and method parameters, here from the form because the
    // request was a POST.
    EXPECT_EQ(post.api(), "SYNO.Core.Package");
    EXPECT_EQ(post.api_method(), "list");

    // requests_for filters by API name, so only the POST matches and the GET for SYNO.DSM.Info is
    // left out.
    EXPECT_EQ(nas.requests_for("SYNO.Core.Package").size(), 1u);
    nas.clear_requests();
    EXPECT_TRUE(nas.requests().empty());
}

TEST(FakeNasRecording, UnknownRequestsFailLoudly)
{
    FakeNas nas;
    DeviceClient device(nas);
    ASSERT_EQ(device.login("admin", "admin-password")["success"], true);
    // Each case expects an HTTP 500 carrying an error code in the JSON body. The script case shows
    // that an API known on entry.cgi is still refused with 102 when sent to auth.cgi or an unknown
    // script.
    struct Case {
        char const* name;
        std::string script;
        Params params;
        int code;
    } const cases[] = {
        { "unknown API", "entry.cgi", { { "api", "SYNO.Nothing.Here" }, { "method", "list" } }, 102 },
        { "unknown method", "entry.cgi", { { "api", "SYNO.DSM.Info" }, { "method", "explode" } }, 103 },
        { "API on the wrong script", "auth.cgi", { { "api", "SYNO.DSM.Info" }, { "method", "getinfo" } }, 102 },
        { "unknown script", "nothing.cgi", { { "api", "SYNO.DSM.Info" }, { "method", "getinfo" } }, 102 },
    };
    for (auto const& c : cases) {
        // Clearing each round keeps the unhandled count per case instead of adding up over the
        // loop.
        nas.clear_requests();
        auto reply = device.get(c.script, c.params);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->status, 500) << c.name;
        EXPECT_EQ(error_code_of(reply->json()), c.code) << c.name;
        auto unhandled = nas.unhandled_requests();
        ASSERT_EQ(unhandled.size(), 1u) << c.name;
        EXPECT_EQ(unhandled[0].script, c.script);
    }
}

TEST(FakeNasRecording, TestsCanAddHandlers)
{
    FakeNas nas;
    // Echo is registered without an access level while Open passes Access::Public; before sign-in
    // Echo is refused with 119 and Open succeeds, so a handler without a level needs a session.
    nas.handle("SYNO.Test.Echo", "echo", [](Call& call) { return ok({ { "said", call.param("text") }, { "who", call.account.value_or("") } }); });
    nas.handle("SYNO.Test.Open", "ping", [](Call&) { return ok(); }, Access::Public);
    DeviceClient device(nas);
    EXPECT_EQ(error_code_of(device.api("SYNO.Test.Echo", "echo", { { "text", "hi" } })), 119);
    EXPECT_EQ(device.api("SYNO.Test.Open", "ping")["success"], true);
    ASSERT_EQ(device.login("admin", "admin-password")["success"], true);
    // After sign-in call.account holds the signed-in name, so who comes back as admin; before
    // sign-in the handler never ran.
    EXPECT_EQ(device.api("SYNO.Test.Echo", "echo", { { "text", "hi" } })["data"], (Json { { "said", "hi" }, { "who", "admin" } }));
    EXPECT_TRUE(nas.unhandled_requests().empty());
}

TEST(FakeNasRecording, ConnectionsAreCountedAndReused)
{
    FakeNas nas;
    DeviceClient device(nas);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(device.get("query.cgi", { { "api", "SYNO.API.Info" }, { "version", "1" }, { "method", "query" } }));
    // Five requests from one client open a single connection, so the client reuses it; a second
    // client over plain HTTP raises the count to 2.
    EXPECT_EQ(nas.connection_count(), 1u);
    DeviceClient second(nas, Scheme::Http);
    ASSERT_TRUE(second.get("query.cgi", { { "api", "SYNO.API.Info" }, { "version", "1" }, { "method", "query" } }));
    EXPECT_EQ(nas.connection_count(), 2u);
}

TEST(FakeNasLifetime, StopsWhileClientsKeepIdleConnectionsOpen)
{
    auto nas = std::make_unique<FakeNas>();
    DeviceClient device(*nas);
    ASSERT_TRUE(device.get("query.cgi", { { "api", "SYNO.API.Info" }, { "version", "1" }, { "method", "query" } }));
    auto port = nas->https_port();
    // Destroying the fake must neither wait for the client's idle connection nor keep holding the
    // HTTPS port.
    nas.reset(); // returns although the client still holds its kept-alive connection
    FakeNas::Options again;
    again.https_port = port; // the port is free again
    again.serve_http = false;
    FakeNas second(std::move(again));
    EXPECT_EQ(second.https_port(), port);

    // A port in use is an error, not a port shared with the first device.
    FakeNas::Options taken;
    taken.https_port = port;
    taken.serve_http = false;
    // The second fake still holds the port, so asking for it again makes the constructor throw
    // std::runtime_error.
    EXPECT_THROW(FakeNas third(std::move(taken)), std::runtime_error);
}

}
}
