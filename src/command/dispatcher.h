#pragma once
// The invoke handler: matches a command name exactly against the command table and
// runs the command as a task on the worker pool or inline on the calling thread.

#include "command/app_state.h"
#include "command/command.h"

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvelo {

// Answers one call exactly once: the value as JSON text, or the error text.
using Responder = std::function<void(std::expected<std::string, std::string> outcome)>;

class Dispatcher {
public:
    // Dispatches to `table` (a copy is kept): the application's command table
    // (app/command_table.h), or another one in tests and tools.
    Dispatcher(AppState state, CommandList const& table);

    // False when `name` is not a command (byte for byte, case-sensitive); `respond`
    // is then never called and the caller rejects the call with
    // `command_not_found_text(name)`. A task command is started on the worker pool
    // and answers later from a worker thread; an inline command has answered
    // before this returns. Either way `respond` is called exactly once, also when
    // the body throws.
    bool handle(std::string_view name, Json args, Responder respond);

    AppState& state() { return m_state; }

private:
    AppState m_state;
    std::shared_ptr<CommandList const> m_table;
    std::unordered_map<std::string_view, CommandSpec const*> m_by_name;
};

// The dispatcher's texts.
std::string command_not_found_text(std::string_view name);
std::string internal_error_text(std::string_view name, std::string_view what);

}
