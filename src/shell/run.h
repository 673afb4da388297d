#pragma once
// The program's start-up: the shared state, the invoke handler, the application
// context (built on a start-up thread with an 8 MiB stack), then the desktop shell's
// event loop on the main thread.

#include "context/app_context.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/result.h"

#include <functional>

namespace tarvelo {

// What start-up hands the desktop shell besides the context.
struct ShellServices {
    AppState state;
    Dispatcher* dispatcher { nullptr };
    // Called once on the main thread, right after the main window exists.
    std::function<void()> setup_hook;
};

// The window runtime: shows the configured window, serves the asset table, carries
// the bridge, and runs the event loop until the main window closes.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    virtual ErrorOr<void> run(AppContext const& context, ShellServices services) = 0;
};

using ContextBuilder = std::function<ErrorOr<AppContext>()>;

// Runs the application; answers the process exit status: 0 after the event loop
// ends, 101 when the start-up thread, the context or the shell fails.
int run(DesktopShell& shell, ContextBuilder build_context);

// The start-up thread's stack size.
inline constexpr std::size_t startup_stack_size = 8 * 1024 * 1024;

}
