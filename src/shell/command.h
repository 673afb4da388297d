#pragma once
// One entry of the command table: a name, how it runs, and its body.

#include "shell/result.h"

#include <functional>
#include <string_view>
#include <vector>

namespace tarvelo {

struct AppState;

enum class RunMode {
    Task,   // on the worker pool
    Inline, // on the calling (main) thread
};

// A body reads its arguments from `args` (with the readers of shell/args.h, naming
// its command in their texts) and answers a value or an error text.
using CommandBody = std::function<CommandResult(Json const& args, AppState& state)>;

struct CommandSpec {
    std::string_view name;
    RunMode mode;
    CommandBody body;
};

using CommandList = std::vector<CommandSpec>;

// Each subsystem lists its commands; the dispatcher joins the lists into one table.
CommandList store_commands();
CommandList connection_commands();
CommandList files_media_commands();
CommandList media_commands();
CommandList photos_commands();
CommandList admin_commands();

}
