// Administration commands against a device that closes connections under them: a
// command that changes the device reaches it exactly once, whatever the method; a
// read may go again once.

#include "command/app_state.h"
#include "session/synology_api.h"
#include "support/closing_server.h"
#include "support/commands.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using testing::ClosingServer;

struct Command {
    char const* name;
    Json args;
    char const* marker; // a text that its one request carries, in its query or its body
    bool writes;
};

std::vector<Command> const commands {
    { "user_create", { { "name", "ann" }, { "password", "Pw12345678" }, { "email", "" }, { "description", "" } }, "method=create", true },
    { "user_delete", { { "name", "bob" } }, "method=delete", true },
    { "package_uninstall", { { "id", "NoteStation" } }, "Uninstallation", true },
    { "package_start", { { "id", "NoteStation" } }, "method=start", true },
    { "docker_start", { { "name", "web" } }, "method=start", true },
    { "docker_stop", { { "name", "web" } }, "method=stop", true },
    { "user_quota_set", { { "userName", "ann" }, { "volume", "/volume1" }, { "quotaMb", 10 } }, "SYNO.Entry.Request", true },
    { "share_permission_set", { { "shareName", "public" }, { "userName", "ann" }, { "perm", "rw" } }, "SYNO.Entry.Request", true },
    { "app_priv_set_rule", { { "appId", "A" }, { "userName", "ann" }, { "action", "allow" } }, "SYNO.Entry.Request", true },
    { "user_list", Json::object(), "SYNO.Core.User", false },
};

std::size_t count_carrying(std::vector<std::string> const& arrivals, std::string_view marker)
{
    return std::ranges::count_if(arrivals, [&](std::string const& text) { return text.find(marker) != std::string::npos; });
}

// The device answers the session's first request, so its connection is kept alive,
// and then closes connections as `close` says. Each command follows on that session.
TEST(SentOnce, ACommandThatChangesTheDeviceReachesItOnceWhenItsConnectionCloses)
{
    struct Scenario {
        char const* name;
        ClosingServer::Answers answers;
        ClosingServer::Close close;
        bool answered; // a fresh connection gets a reply
    };
    using enum ClosingServer::Answers;
    using enum ClosingServer::Close;
    for (auto const& [scenario, answers, close, answered] : std::vector<Scenario> {
             { "reads every later request and closes", FirstOnly, AfterReading, false },
             { "reads every later request and resets", FirstOnly, ResetAfterReading, false },
             { "closes a kept-alive connection once it has read its next request", FirstOfEachConnection, AfterReading, true },
             { "resets a kept-alive connection once it has read its next request", FirstOfEachConnection, ResetAfterReading, true },
             { "closes a kept-alive connection as its next request arrives", FirstOfEachConnection, BeforeReading, true },
         }) {
        for (auto const& command : commands) {
            SCOPED_TRACE(std::string(command.name) + ", a device that " + scenario);
            ClosingServer device(answers, close);
            ASSERT_NE(device.port(), 0);
            AppState state;
            {
                auto session = SynologyApi::create("127.0.0.1", device.port(), SynologyApi::Scheme::Http);
                session.sid = "SID1";
                ASSERT_TRUE(session.send(entry_read("SYNO.API.Info", "1", "query")));
                state.session->store(std::move(session));
            }
            device.forget();

            auto result = testing_support::run_command(command.name, command.args, state);
            auto const sent = count_carrying(device.arrivals(), command.marker);
            if (command.writes) {
                EXPECT_EQ(sent, 1u) << "a write reached the device more than once, or not at all";
            } else {
                EXPECT_EQ(sent, 2u) << "a read goes again once, on a fresh connection";
            }
            if (answered) {
                EXPECT_TRUE(result) << result.error();
            } else {
                ASSERT_FALSE(result);
                EXPECT_TRUE(result.error().starts_with("Network error: ")) << result.error();
            }
        }
    }
}

}
}
