#pragma once
// The start-up step that the window app and tarvelo-host share: the services that
// run beside the commands for the whole life of the process.

#include "command/app_state.h"

namespace tarvelo {

// Spawns the setup task on the worker pool and returns at once; nobody waits for
// the task. Commands may be called while it runs: until the media proxy listens,
// `proxy_port` holds 0.
void start_background_services(AppState& state);

}
