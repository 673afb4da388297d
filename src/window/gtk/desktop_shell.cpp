/*
 * Runs the program's window on GTK. The shell's constructor removes "--automation" from the
 * arguments and keeps the rest for GTK. `run` then opens the display, builds the main window, the
 * shell commands, the bridge and the web view in that order, since each one is handed the one
 * before, loads the configured page and blocks in `gtk_main`. `WindowStateReporter` watches the
 * window and the view and sends the page a "tarvelo-window-state" event whenever "shown" or
 * "active" changes, and again after each finished load.
 */
#include "window/gtk/desktop_shell.h"

#include "window/navigation_rules.h"
#include "window/gtk/bridge.h"
#include "window/gtk/main_window.h"
#include "window/gtk/shell_commands.h"
#include "window/gtk/web_view.h"

#include <gtk/gtk.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvelo::gtk {

namespace {

// Tells the page whether the window is shown and focused, so that the page's ambient
// motion stops while nobody looks at it (`active`: shown and focused) and its polls
// rest while the window is minimised or hidden (`shown`). Sent on every change and
// after every load.
class WindowStateReporter {
public:
    WindowStateReporter(GtkWindow* window, WebKitWebView* view)
        : m_window(window)
        , m_view(view)
    {
        // With swapped connections the reporter arrives as the first argument, so one handler can
        // serve signals whose other arguments differ.
        g_signal_connect_swapped(window, "notify::is-active", G_CALLBACK(on_change), this);
        g_signal_connect_swapped(window, "window-state-event", G_CALLBACK(on_window_state), this);
        g_signal_connect_swapped(window, "map-event", G_CALLBACK(on_window_state), this);
        g_signal_connect_swapped(window, "unmap-event", G_CALLBACK(on_window_state), this);
        // Not swapped, because `on_load_changed` needs the load event, which comes after the view.
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    }

private:
    struct State {
        bool shown;
        bool active;
        bool operator==(State const&) const = default;
    };

    State state() const
    {
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(m_window));
        // A window that has no GDK surface yet, or is unmapped, counts as neither shown nor
        // active.
        if (!surface || !gtk_widget_get_mapped(GTK_WIDGET(m_window)))
            return { false, false };
        auto const hidden = GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN;
        // A window that is minimised (iconified) or withdrawn is not shown, even while it is
        // mapped.
        bool const shown = !(gdk_window_get_state(surface) & hidden);
        // A window can be active only while it is shown, so `{ false, true }` never occurs.
        return { shown, shown && gtk_window_is_active(m_window) };
    }

    // With `always` set, the event is sent even when the state is unchanged, because a newly
    // loaded document has not yet been told anything.
    void report(bool always)
    {
        auto const now = state();
        // Several signals often fire for one change, for example unmap and window-state together;
        // only the first of them sends an event.
        if (!always && now == m_reported)
            return;
        m_reported = now;
        std::string const script = std::string("window.dispatchEvent(new CustomEvent('tarvelo-window-state', { detail: { active: ")
            + (now.active ? "true" : "false") + ", shown: " + (now.shown ? "true" : "false") + " } }));";
        // This is sent without a callback, so any failure of the script is ignored.
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    static void on_change(WindowStateReporter* self) { self->report(false); }
    static gboolean on_window_state(WindowStateReporter* self)
    {
        self->report(false);
        // Returning FALSE lets the window's other handlers still see the event.
        return FALSE;
    }
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, WindowStateReporter* self)
    {
        // Only a finished load counts, since the page's listeners exist only after its script has
        // run.
        if (event == WEBKIT_LOAD_FINISHED)
            self->report(true);
    }

    GtkWindow* m_window;
    WebKitWebView* m_view;
    // A change is reported only when it differs from this starting value, so a window that opens
    // shown and focused sends nothing until a load finishes.
    State m_reported { true, true }; // what the page assumes before it is told
};

class GtkDesktopShell final : public DesktopShell {
public:
    GtkDesktopShell(int argc, char** argv)
        : m_drawing(choose_drawing())
    {
        // `argv[0]` is kept as well, because GTK expects the program name first.
        for (int i = 0; i < argc; ++i) {
            if (std::strcmp(argv[i], "--automation") == 0)
                m_automation = Automation::On;
            else
                m_arguments.push_back(argv[i]);
        }
    }

    ErrorOr<void> run(AppContext const& context, ShellServices services) override
    {
        // `gtk_init_check` may remove the options it consumes by changing these copies;
        // `m_arguments` itself stays as it was.
        int argc = int(m_arguments.size());
        char** argv = m_arguments.data();
        if (!gtk_init_check(&argc, &argv))
            return std::unexpected(std::string("cannot open the display"));
        // This check runs after the display has opened, so a missing window or missing assets is
        // reported only when a display exists.
        if (context.configuration.windows.empty() || !context.assets)
            return std::unexpected(std::string("no main window configured"));
        auto const& settings = context.configuration.windows.front();

        // These live until the process ends with the event loop.
        auto* window = new MainWindow(settings, context.icon);
        auto* commands = new ShellCommands(*window, context);
        auto* bridge = new Bridge(context, *services.dispatcher, *commands, services.state.proxy_token);
        auto* view = new WebView(context, *bridge, m_automation, m_drawing);
        window->set_content(view->widget());
        new WindowStateReporter(window->window(), view->view());
        // The page's path is joined to the app's origin with a slash.
        view->load(std::string(app_origin) + "/" + settings.page);
        if (settings.visible)
            gtk_widget_show_all(GTK_WIDGET(window->window()));

        // The hook runs after the window is built but before the main loop starts.
        if (services.setup_hook)
            services.setup_hook();
        // This blocks until the main loop quits.
        gtk_main();
        return {};
    }

private:
    std::vector<char*> m_arguments;
    Automation m_automation { Automation::Off };
    Drawing m_drawing;
};

}

std::unique_ptr<DesktopShell> make_desktop_shell(int argc, char** argv) { return std::make_unique<GtkDesktopShell>(argc, argv); }

}
