#pragma once
// The program's start-up: the shared state it is given, the invoke handler over the command
// table, the application context (built on a start-up thread with an 8 MiB stack),
// then the desktop shell's event loop on the main thread.

#include "base/result.h"
#include "command/app_state.h"
#include "window/app_context.h"
#include "window/desktop_shell.h"

#include <cstddef>
#include <functional>

namespace tarvelo {

using ContextBuilder = std::function<ErrorOr<AppContext>()>;

// Runs the application on `state` (see app/startup.h), which the shell and every
// command share; answers the process exit status: 0 after the event loop ends, 101
// when the start-up thread, the context or the shell fails.
int run(DesktopShell& shell, ContextBuilder const& build_context, AppState state);

// The start-up thread's stack size.
inline constexpr std::size_t startup_stack_size = 8 * 1024 * 1024;

}
