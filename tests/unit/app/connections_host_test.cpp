// The connection commands as the page reaches them: JSON lines through tarvelo-host.

#include "fake_nas/fake_nas.h"
#include "fake_nas/host_process.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

// The host beside the fake device, each answer checked for its call's id.
class Host {
public:
    Host()
        : m_process({ .program = testing_host::host_beside_this_program() })
    {
        EXPECT_FALSE(m_process.start_error()) << *m_process.start_error();
    }

    // One call, one answer line: {"id":n,"ok":value} or {"id":n,"error":text}.
    Json call(std::string const& command, Json args = Json::object())
    {
        auto parsed = m_process.call(command, std::move(args));
        EXPECT_EQ(parsed["id"], m_process.last_id()) << parsed.dump();
        return parsed;
    }

    // The host ends cleanly; a sanitizer build of it also finds no leak.
    int finish() { return m_process.finish(); }

private:
    testing_host::HostProcess m_process;
};

TEST(ConnectionThroughHost, SignInReadAndSignOut)
{
    fake::FakeNas nas;
    Host host;

    EXPECT_EQ(host.call("nas_get_connections"), (Json { { "id", 1 }, { "error", "Not connected" } }));

    auto signed_in = host.call("nas_login",
        { { "request", { { "address", "127.0.0.1:" + std::to_string(nas.https_port()) }, { "username", "admin" }, { "password", "admin-password" } } } });
    ASSERT_TRUE(signed_in.contains("ok")) << signed_in.dump();
    EXPECT_EQ(signed_in["ok"]["success"], true);
    EXPECT_EQ(signed_in["ok"]["is_admin"], true);

    auto info = host.call("nas_get_system_info");
    ASSERT_TRUE(info.contains("ok")) << info.dump();
    EXPECT_EQ(info["ok"]["dsm"]["model"], "DS923+");

    auto bad = host.call("nas_get_logs", { { "limit", -1 } });
    ASSERT_TRUE(bad.contains("error")) << bad.dump();
    EXPECT_TRUE(bad["error"].get<std::string>().starts_with("invalid args `limit` for command `nas_get_logs`")) << bad.dump();

    for (char const* command : { "nas_get_logs", "nas_get_log_status", "nas_get_latest_logs", "nas_get_connections" }) {
        auto reply = host.call(command);
        ASSERT_TRUE(reply.contains("ok")) << command << ": " << reply.dump();
        EXPECT_EQ(reply["ok"]["success"], true) << command << ": " << reply.dump();
    }

    EXPECT_TRUE(host.call("nas_logout")["ok"].is_null());
    EXPECT_EQ(host.call("nas_get_system_info")["error"], "Not connected");
    EXPECT_TRUE(nas.unhandled_requests().empty());
    EXPECT_EQ(host.finish(), 0);
}

// A reply nested without end fails its call with the device path's text; the host
// goes on answering. A reply at the depth limit is answered whole.
TEST(ConnectionThroughHost, AReplyNestedWithoutEndFailsOnlyItsCall)
{
    fake::FakeNas nas;
    Host host;
    auto signed_in = host.call("nas_login",
        { { "request", { { "address", "127.0.0.1:" + std::to_string(nas.https_port()) }, { "username", "admin" }, { "password", "admin-password" } } } });
    ASSERT_EQ(signed_in["ok"]["success"], true) << signed_in.dump();

    auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    nas.script(fake::Fault::http_status("SYNO.Core.CurrentConnection", 200, nested(70'000)));
    EXPECT_EQ(host.call("nas_get_connections")["error"], "JSON parse error: nesting deeper than 512 levels");
    nas.script(fake::Fault::http_status("SYNO.Core.CurrentConnection", 200,
        R"({"success":true,"data":{"items":)" + nested(70'000) + "}}"));
    EXPECT_EQ(host.call("nas_get_connections")["error"], "JSON parse error: nesting deeper than 512 levels");

    std::string const deepest = R"({"data":)" + nested(511) + R"(,"success":true})";
    nas.script(fake::Fault::http_status("SYNO.Core.CurrentConnection", 200, deepest));
    EXPECT_EQ(host.call("nas_get_connections")["ok"].dump(), deepest);

    auto after = host.call("nas_get_connections");
    EXPECT_EQ(after["ok"]["success"], true) << after.dump();
    EXPECT_EQ(host.finish(), 0);
}

}
}
