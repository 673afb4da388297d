#pragma once
// The shell's own commands that the page calls through the bridge: window operations
// for the page-drawn title bar, the opener, and the application's facts. Calls reach
// this only after the command access table granted them.

#include "window/app_context.h"
#include "window/gtk/main_window.h"
#include "base/result.h"

namespace tarvelo::gtk {

class ShellCommands {
public:
    ShellCommands(MainWindow& window, AppContext const& context)
        : m_window(window)
        , m_context(context)
    {
    }

    // Runs "plugin:{group}|{command}" on the main thread; a granted command that this
    // shell does not carry answers "Command {name} not found".
    CommandResult run(std::string_view group, std::string_view command, Json const& args);

private:
    CommandResult run_window(std::string_view command, Json const& args, std::string const& name);
    CommandResult run_opener(std::string_view command, Json const& args, std::string const& name);
    CommandResult run_app(std::string_view command, std::string const& name);

    MainWindow& m_window;
    AppContext const& m_context;
};

}
