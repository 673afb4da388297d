#pragma once
// What the window runtime is given and does, without GTK: the shared state, the
// invoke handler and a hook, and one `run` that shows the window and runs the event
// loop. The GTK/WebKit implementation is window/gtk/ (built only into the app).

#include "base/result.h"
#include "command/app_state.h"
#include "command/dispatcher.h"
#include "window/app_context.h"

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

}
