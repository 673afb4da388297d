// Scripted faults: each kind, how many requests a fault applies to, and matching.

#include "device_client.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <future>

namespace tarvelo::fake::testing {
namespace {

// Request parameters for one DSM info call; after sign-in the client adds _sid to each copy it
// sends.
Params const dsm_info { { "api", "SYNO.DSM.Info" }, { "version", "2" }, { "method", "getinfo" } };

// nas is declared before device, so the fake is running before the client reads its URL; SetUp
// signs in, so each test's calls carry the session.
class FakeNasFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(device.login("admin", "admin-password")["success"], true); }
    FakeNas nas;
    DeviceClient device { nas };
};

// A fault with no repeat count applies to one matching request; the second call answers normally.
TEST_F(FakeNasFaults, ErrorCodeAnswersARefusalOnce)
{
    nas.script(Fault::error("SYNO.DSM.Info", 117));
    auto reply = device.call("entry.cgi", dsm_info);
    EXPECT_EQ(reply, (Json { { "error", { { "code", 117 } } }, { "success", false } }));
    EXPECT_EQ(device.call("entry.cgi", dsm_info)["success"], true);
}

TEST_F(FakeNasFaults, NotJsonAnswersAnHtmlPage)
{
    // The reply keeps status 200, but its body is an HTML page, so JSON parsing is discarded.
    nas.script(Fault::not_json("SYNO.DSM.Info"));
    auto reply = device.get("entry.cgi", dsm_info);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(reply->json().is_discarded());
    EXPECT_TRUE(reply->body.starts_with("<html>"));
}

TEST_F(FakeNasFaults, StatusKeepsTheReplyOrUsesTheGivenBody)
{
    // Without a body only the status changes and the normal reply body stays; with one, the given
    // body replaces it.
    nas.script(Fault::http_status("SYNO.DSM.Info", 503));
    auto reply = device.get("entry.cgi", dsm_info);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 503);
    EXPECT_EQ(reply->json()["success"], true);

    nas.script(Fault::http_status("SYNO.DSM.Info", 500, R"({"error":{"code":119},"success":false})"));
    reply = device.get("entry.cgi", dsm_info);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(error_code_of(reply->json()), 119);
}

TEST_F(FakeNasFaults, DropCutsTheReplyShort)
{
    // The request is recorded once and the client sees a transport failure; the fault is then used
    // up.
    nas.script(Fault::drop("SYNO.DSM.Info"));
    EXPECT_FALSE(device.get("entry.cgi", dsm_info).has_value());
    EXPECT_EQ(nas.requests_for("SYNO.DSM.Info").size(), 1u);
    EXPECT_EQ(device.call("entry.cgi", dsm_info)["success"], true);
}

TEST_F(FakeNasFaults, CloseEndsTheConnectionWithoutAReply)
{
    // libcurl sends a request again, once, on a fresh connection when a reused one
    // closes without a reply; so one close goes unseen and two are an error.
    nas.script(Fault::close("SYNO.DSM.Info"));
    // libcurl's retry hides the first close, so the fake records two requests and the call
    // succeeds.
    EXPECT_EQ(device.call("entry.cgi", dsm_info)["success"], true);
    EXPECT_EQ(nas.requests_for("SYNO.DSM.Info").size(), 2u);

    // Two closes cover both the request and its retry, so libcurl reports an empty reply.
    nas.script(Fault::close("SYNO.DSM.Info").repeat(2));
    auto reply = device.get("entry.cgi", dsm_info);
    ASSERT_FALSE(reply.has_value());
    EXPECT_NE(reply.error().find("Empty reply"), std::string::npos) << reply.error();
    EXPECT_EQ(device.call("entry.cgi", dsm_info)["success"], true);
}

TEST(FakeNasDelay, RequestIsRecordedDuringTheDelayAndStoppingEndsIt)
{
    // The fake is held by pointer so it can be torn down while the delayed request still waits;
    // the client lives on the async thread.
    auto nas = std::make_unique<FakeNas>();
    nas->script(Fault::delayed("SYNO.API.Info", std::chrono::minutes(10)));
    auto pending = std::async(std::launch::async, [&nas] {
        DeviceClient client(*nas);
        return client.get("query.cgi", { { "api", "SYNO.API.Info" }, { "version", "1" }, { "method", "query" } });
    });
    // The fake has recorded the request while its reply is still held back.
    EXPECT_TRUE(eventually([&] { return !nas->requests().empty(); }));
    ASSERT_EQ(nas->requests().size(), 1u);
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    nas.reset(); // must not wait out the ten minutes
    // A future from std::async blocks in its destructor, so a delay that outlived the fake would
    // also hold up the end of the test.
    EXPECT_EQ(pending.wait_for(patience), std::future_status::ready);
}

TEST_F(FakeNasFaults, DelayThenAnswersNormally)
{
    nas.script(Fault::delayed("SYNO.DSM.Info", std::chrono::milliseconds(200)));
    auto start = std::chrono::steady_clock::now();
    auto reply = device.call("entry.cgi", dsm_info);
    // The elapsed time shows the delay was served before the normal reply.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(reply["success"], true);
}

TEST_F(FakeNasFaults, MatchingByMethodScriptAndRepeatCount)
{
    // This fault names an API that no call below uses, so it never fires.
    nas.script(Fault::error("SYNO.SyslogClient.Nothing", 101));
    // This fault matches only cnt_get, and only twice; latestlog_get on the same API passes
    // through.
    nas.script(Fault::error("SYNO.Core.SyslogClient.Status", 105).with_method("cnt_get").repeat(2));
    // An empty API with on_script matches any request to query.cgi, and repeat(-1) keeps it in
    // force for all three calls below.
    nas.script(Fault::error("", 150).on_script("query.cgi").repeat(-1));
    auto status = [&](char const* method) {
        return device.api("SYNO.Core.SyslogClient.Status", method);
    };
    EXPECT_EQ(status("latestlog_get")["success"], true);
    EXPECT_EQ(error_code_of(status("cnt_get")), 105);
    EXPECT_EQ(error_code_of(status("cnt_get")), 105);
    EXPECT_EQ(status("cnt_get")["success"], true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(error_code_of(device.call("query.cgi", { { "api", "SYNO.API.Info" }, { "version", "1" }, { "method", "query" } })), 150);
}

}
}
