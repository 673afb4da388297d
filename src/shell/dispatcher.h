#pragma once
// The invoke handler: matches a command name exactly against the command table and
// runs the command as a task on the worker pool or inline on the calling thread.

#include "shell/app_state.h"
#include "shell/command.h"

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace tarvelo {

// Answers one call exactly once: the value as JSON text, or the error text.
using Responder = std::function<void(std::expected<std::string, std::string> outcome)>;

class Dispatcher {
public:
    explicit Dispatcher(AppState state);

    // False when `name` is not a command; the caller then rejects the call with
    // "Command {name} not found". A task command answers later, from a worker thread.
    bool handle(std::string_view name, Json args, Responder respond);

    AppState& state() { return m_state; }

private:
    AppState m_state;
};

// The whole command table, fixed when the program is built.
CommandList const& command_table();

}
