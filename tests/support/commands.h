#pragma once
// Running the application's commands by name in native tests.
//
//     auto result = run_command("file_list", { { "request", ... } }, state); // the body, on this thread
//     auto answer = dispatch_command("file_list", args, state);             // through the dispatcher
//
// `command("file_list")` is the same as a value, for tables of cases.

#include "app/command_table.h"
#include "base/result.h"
#include "command/app_state.h"
#include "command/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvelo::testing_support {

// The entry of the application's table named `name`; throws when there is none, so a
// misspelt name fails the test that uses it.
inline CommandSpec const& command_spec(std::string_view name)
{
    for (auto const& command : command_table()) {
        if (command.name == name)
            return command;
    }
    throw std::invalid_argument("no command " + std::string(name));
}

// Runs the command's body on this thread, as the dispatcher's worker would.
inline CommandResult run_command(std::string_view name, Json const& args, AppState& state)
{
    auto const& command = command_spec(name);
    return command.body(Call { command.name, args, state });
}

// One command of the table as a callable: `command("nas_get_logs")(args, state)`.
struct CommandByName {
    std::string_view name;
    CommandResult operator()(Json const& args, AppState& state) const { return run_command(name, args, state); }
};

inline CommandByName command(std::string_view name) { return CommandByName { name }; }

// Runs the command through a dispatcher over the application's table and waits for its
// answer: the value as JSON text, or the error text. A name the table does not have
// answers the dispatcher's "Command {name} not found".
inline std::expected<std::string, std::string> dispatch_command(std::string_view name, Json args, AppState& state)
{
    Dispatcher dispatcher(state, command_table());
    // Shared with the responder, which may still run after a wait that gave up.
    auto answered = std::make_shared<std::promise<std::expected<std::string, std::string>>>();
    auto answer = answered->get_future();
    if (!dispatcher.handle(name, std::move(args), [answered](auto outcome) { answered->set_value(std::move(outcome)); }))
        return std::unexpected(command_not_found_text(name));
    if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        return std::unexpected(std::string("no answer within 60 s"));
    return answer.get();
}

}
