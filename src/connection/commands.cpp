// The commands of the NAS connection, as entries of the command table.

#include "connection/discovery.h"
#include "connection/login.h"
#include "connection/system_commands.h"
#include "shell/command.h"

namespace tarvelo {

CommandList connection_commands()
{
    // Every command listed by name runs as a task on the worker pool. The discovery entry comes
    // whole from discovery_command, which sets that command's own name and mode.
    return {
        { "nas_login", RunMode::Task, nas_login },
        { "nas_logout", RunMode::Task, nas_logout },
        { "nas_get_system_info", RunMode::Task, nas_get_system_info },
        { "nas_get_logs", RunMode::Task, nas_get_logs },
        { "nas_get_log_status", RunMode::Task, nas_get_log_status },
        { "nas_get_latest_logs", RunMode::Task, nas_get_latest_logs },
        { "nas_get_connections", RunMode::Task, nas_get_connections },
        discovery_command(),
    };
}

}
