#pragma once
// One entry of the command table: a name, how it runs, and its body; and the call a
// body receives.

#include "base/result.h"

#include <functional>
#include <string_view>
#include <vector>

namespace tarvelo {

struct AppState;

enum class RunMode {
    Task,   // on the worker pool
    Inline, // on the calling (main) thread
};

// One call of a command: its name (as in the table), its argument object and the
// application's shared state. The argument readers of command/args.h take the call,
// so their texts name the command that was called.
struct Call {
    std::string_view name;
    Json const& args;
    AppState& state;
};

// A body answers a value or an error text.
using CommandBody = std::function<CommandResult(Call const& call)>;

struct CommandSpec {
    std::string_view name;
    RunMode mode;
    CommandBody body;
};

// Each family lists its commands in `<family>/commands.h`; the application's command
// table (app/command_table.h) joins the lists.
using CommandList = std::vector<CommandSpec>;

}
