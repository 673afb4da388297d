#pragma once
// The start-up steps that the window app and tarvelo-host share: the process's state
// with its settings, and the services that run beside the commands for the whole
// life of the process.

#include "command/app_state.h"

namespace tarvelo {

// Bounds the allocator's heaps (platform/allocator.h; called first in each program's
// main, before any thread starts), then makes the process's state: empty slots, the
// settings' defaults (discovery from the fixture file only, the install checks'
// standard pace) and a new media proxy token.
AppState new_app_state();

// Sets how large blocks are allocated (platform/allocator.h), then spawns the setup
// task on the worker pool and returns at once; nobody waits for the task. The task
// starts the media proxy with the state's proxy token. Commands may be called while
// it runs: until the media proxy listens, `proxy_port` holds 0.
void start_background_services(AppState& state);

}
