// The application's command table, joined from every family's list: the commands the
// page may call, each named once, in lower case, with a body the dispatcher runs. That
// the page's command map names the same commands is checked on the page's side
// (web/tests/unit/command-names.test.ts).

#include "app/command_table.h"
#include "command/dispatcher.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <string>

namespace tarvelo {
namespace {

TEST(CommandTable, NamesAreUniqueWellFormedAndOnlyTheStoreRunsInline)
{
    std::set<std::string_view> const inline_commands = { "secure_save", "secure_load", "secure_delete" };
    std::set<std::string_view> seen;
    for (auto const& command : command_table()) {
        EXPECT_TRUE(seen.insert(command.name).second) << "listed twice: " << command.name;
        EXPECT_FALSE(command.name.empty());
        for (char character : command.name)
            EXPECT_TRUE((character >= 'a' && character <= 'z') || character == '_') << command.name;
        EXPECT_EQ(command.mode == RunMode::Inline, inline_commands.contains(command.name)) << command.name;
        EXPECT_TRUE(static_cast<bool>(command.body)) << "no body: " << command.name;
    }
    EXPECT_FALSE(seen.empty());
}

// The dispatcher finds a command by its exact name only, and runs what it finds: a
// command that needs a session answers "Not connected" without one.
TEST(CommandTable, ADispatcherOverTheTableFindsItsCommands)
{
    Dispatcher dispatcher { AppState {}, command_table() };
    for (auto const& command : command_table()) {
        // Only the name is looked at here; a command that is not handled never answers.
        std::string const wrong_case = std::string(1, static_cast<char>(command.name[0] - 'a' + 'A')) + std::string(command.name.substr(1));
        EXPECT_FALSE(dispatcher.handle(wrong_case, Json::object(), [](auto) { FAIL() << "answered"; }));
    }
    EXPECT_FALSE(dispatcher.handle("no_such_command", Json::object(), [](auto) { FAIL() << "answered"; }));

    std::promise<std::expected<std::string, std::string>> answered;
    ASSERT_TRUE(dispatcher.handle("nas_get_system_info", Json::object(),
        [&](auto outcome) { answered.set_value(std::move(outcome)); }));
    auto future = answered.get_future();
    ASSERT_EQ(future.wait_for(patience), std::future_status::ready);
    auto const outcome = future.get();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), "Not connected");
}

}
}
