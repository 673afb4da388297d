#include "app/command_table.h"
#include "command/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <string>

namespace tarvelo {
namespace {

// The table is joined from every subsystem's list; these hold for any state of it.
TEST(CommandTable, NamesAreUniqueWellFormedAndOnlyTheStoreRunsInline)
{
    std::set<std::string_view> const inline_commands = { "secure_save", "secure_load", "secure_delete" };
    std::set<std::string_view> seen;
    for (auto const& command : command_table()) {
        EXPECT_TRUE(seen.insert(command.name).second) << "listed twice: " << command.name;
        EXPECT_GE(command.name.size(), 8u) << command.name;
        EXPECT_LE(command.name.size(), 25u) << command.name;
        for (char character : command.name)
            EXPECT_TRUE((character >= 'a' && character <= 'z') || character == '_') << command.name;
        EXPECT_EQ(command.mode == RunMode::Inline, inline_commands.contains(command.name)) << command.name;
        EXPECT_TRUE(static_cast<bool>(command.body)) << "no body: " << command.name;
    }
}

TEST(CommandTable, ADispatcherOverTheTableFindsItsCommands)
{
    Dispatcher dispatcher { AppState {}, command_table() };
    for (auto const& command : command_table()) {
        // Only the name is looked at here; a command that is not handled never answers.
        std::string const wrong_case = std::string(1, static_cast<char>(command.name[0] - 'a' + 'A')) + std::string(command.name.substr(1));
        EXPECT_FALSE(dispatcher.handle(wrong_case, Json::object(), [](auto) { FAIL() << "answered"; }));
    }
    EXPECT_FALSE(dispatcher.handle("no_such_command", Json::object(), [](auto) { FAIL() << "answered"; }));

    bool const has_session_command = std::ranges::any_of(command_table(),
        [](auto const& command) { return command.name == "nas_get_system_info"; });
    if (!has_session_command)
        GTEST_SKIP() << "nas_get_system_info is not in the table yet";
    std::promise<std::expected<std::string, std::string>> answered;
    ASSERT_TRUE(dispatcher.handle("nas_get_system_info", Json::object(),
        [&](auto outcome) { answered.set_value(std::move(outcome)); }));
    auto future = answered.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto const outcome = future.get();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), "Not connected");
}

}
}
