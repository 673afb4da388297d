#pragma once
// The commands that read the signed-in device's state: system information, logs and
// current connections. Each holds the session lock for its whole exchange.

#include "shell/app_state.h"
#include "shell/result.h"

namespace tarvelo {

CommandResult nas_get_system_info(Json const& args, AppState& state);
CommandResult nas_get_logs(Json const& args, AppState& state);
CommandResult nas_get_log_status(Json const& args, AppState& state);
CommandResult nas_get_latest_logs(Json const& args, AppState& state);
CommandResult nas_get_connections(Json const& args, AppState& state);

}
