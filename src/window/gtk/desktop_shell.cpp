#include "window/gtk/desktop_shell.h"

#include "window/navigation_rules.h"
#include "window/gtk/bridge.h"
#include "window/gtk/main_window.h"
#include "window/gtk/shell_commands.h"
#include "window/gtk/web_view.h"

#include <gtk/gtk.h>

#include <cstring>
#include <vector>

namespace tarvelo::gtk {

namespace {

class GtkDesktopShell final : public DesktopShell {
public:
    GtkDesktopShell(int argc, char** argv)
    {
        for (int i = 0; i < argc; ++i) {
            if (std::strcmp(argv[i], "--automation") == 0)
                m_automation = Automation::On;
            else
                m_arguments.push_back(argv[i]);
        }
    }

    ErrorOr<void> run(AppContext const& context, ShellServices services) override
    {
        int argc = int(m_arguments.size());
        char** argv = m_arguments.data();
        if (!gtk_init_check(&argc, &argv))
            return std::unexpected(std::string("cannot open the display"));
        if (context.configuration.windows.empty() || !context.assets)
            return std::unexpected(std::string("no main window configured"));
        auto const& settings = context.configuration.windows.front();

        // These live until the process ends with the event loop.
        auto* window = new MainWindow(settings, context.icon);
        auto* commands = new ShellCommands(*window, context);
        auto* bridge = new Bridge(context, *services.dispatcher, *commands);
        auto* view = new WebView(context, *bridge, m_automation);
        window->set_content(view->widget());
        view->load(std::string(app_origin) + "/" + settings.page);
        if (settings.visible)
            gtk_widget_show_all(GTK_WIDGET(window->window()));

        if (services.setup_hook)
            services.setup_hook();
        gtk_main();
        return {};
    }

private:
    std::vector<char*> m_arguments;
    Automation m_automation { Automation::Off };
};

}

std::unique_ptr<DesktopShell> make_desktop_shell(int argc, char** argv) { return std::make_unique<GtkDesktopShell>(argc, argv); }

}
