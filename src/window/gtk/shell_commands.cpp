/*
 * Carries out the shell's own bridge commands. run builds the full name "plugin:{group}|{command}"
 * and sends each group to its handler. Each handler reads its arguments, acts on the main window
 * or the desktop, and returns a JSON value or an error text. Window queries read the GTK window
 * and its GDK surface state, opener commands hand a URI to the desktop's default handler, and app
 * commands report facts from the product and configuration. Any unknown group or command answers
 * with the not-found text for that full name.
 */
#include "window/gtk/shell_commands.h"

#include "window/texts.h"
#include "command/args.h"
#include "command/dispatcher.h"

#include <webkit2/webkit2.h>

namespace tarvelo::gtk {

namespace {

// Asks the desktop's default application for the URI to open it. On failure the GError's message
// becomes the error text, with a fallback when GLib reports failure without an error.
ErrorOr<void> launch_default_handler(std::string const& uri)
{
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string reason = error ? error->message : "unknown error";
        g_clear_error(&error);
        return std::unexpected(shell_texts::open_failed(reason));
    }
    return {};
}

Json size_of(int width, int height) { return Json { { "height", height }, { "width", width } }; }

}

CommandResult ShellCommands::run(std::string_view group, std::string_view command, Json const& args)
{
    // The name is built before dispatch so that every not-found answer quotes the full name; for
    // example, group "window" and command "foo" give "plugin:window|foo".
    std::string const name = "plugin:" + std::string(group) + "|" + std::string(command);
    if (group == "window")
        return run_window(command, args, name);
    if (group == "opener")
        return run_opener(command, args, name);
    if (group == "app")
        return run_app(command, name);
    return std::unexpected(command_not_found_text(name));
}

CommandResult ShellCommands::run_window(std::string_view command, Json const& args, std::string const& name)
{
    // Every window operation names its window; there is only the main one.
    auto label = TRY(args::read_key<std::optional<std::string>>(args, name, "label"));
    // A missing label means the main window. Any label other than the main window's is refused
    // before the command runs.
    if (label && *label != m_window.label())
        return std::unexpected(shell_texts::window_not_found(*label));

    GtkWindow* window = m_window.window();
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    // Before the window is realised there is no surface, so the state reads as zero and every
    // state query below answers false.
    auto const state = surface ? gdk_window_get_state(surface) : GdkWindowState(0);
    // Sizes and positions below are multiplied by this factor; for example, an 800 by 600 window
    // at scale 2 answers width 1600 and height 1200.
    int const scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));

    if (command == "minimize") {
        gtk_window_iconify(window);
    } else if (command == "maximize") {
        gtk_window_maximize(window);
    } else if (command == "unmaximize") {
        gtk_window_unmaximize(window);
    } else if (command == "internal_toggle_maximize") {
        m_window.toggle_maximize();
    } else if (command == "close") {
        gtk_window_close(window);
    } else if (command == "start_dragging") {
        // The result is dropped: when no primary press is still held nothing moves, and the
        // command still answers null.
        m_window.start_dragging();
    } else if (command == "set_focus") {
        gtk_window_present(window);
    } else if (command == "is_maximized") {
        return Value(Json(m_window.is_maximized()));
    } else if (command == "is_minimized") {
        return Value(Json(bool(state & GDK_WINDOW_STATE_ICONIFIED)));
    } else if (command == "is_fullscreen") {
        return Value(Json(bool(state & GDK_WINDOW_STATE_FULLSCREEN)));
    } else if (command == "is_focused") {
        return Value(Json(bool(gtk_window_is_active(window))));
    } else if (command == "is_visible") {
        return Value(Json(bool(gtk_widget_is_visible(GTK_WIDGET(window)))));
    } else if (command == "is_decorated") {
        return Value(Json(m_window.has_native_frame()));
    } else if (command == "is_resizable") {
        return Value(Json(bool(gtk_window_get_resizable(window))));
    } else if (command == "is_closable") {
        return Value(Json(bool(gtk_window_get_deletable(window))));
    } else if (command == "is_maximizable" || command == "is_minimizable" || command == "is_enabled") {
        return Value(Json(true));
    } else if (command == "is_always_on_top") {
        return Value(Json(bool(state & GDK_WINDOW_STATE_ABOVE)));
    } else if (command == "title") {
        return Value(Json(std::string(gtk_window_get_title(window))));
    } else if (command == "scale_factor") {
        return Value(Json(scale));
    } else if (command == "inner_size" || command == "outer_size") {
        int width = 0, height = 0;
        gtk_window_get_size(window, &width, &height);
        return Value(size_of(width * scale, height * scale));
    } else if (command == "inner_position" || command == "outer_position") {
        int x = 0, y = 0;
        gtk_window_get_position(window, &x, &y);
        return Value(Json { { "x", x * scale }, { "y", y * scale } });
    } else {
        return std::unexpected(command_not_found_text(name));
    }
    // Commands that act rather than query fall through to here and answer null.
    return Value(Json(nullptr));
}

CommandResult ShellCommands::run_opener(std::string_view command, Json const& args, std::string const& name)
{
    if (command == "open_url") {
        auto url = TRY(args::read_key<std::string>(args, name, "url"));
        // The URL must pass the opener's access rules before anything is launched.
        if (!m_context.access.url_allowed("opener", url))
            return std::unexpected(shell_texts::url_not_allowed(url));
        if (auto launched = launch_default_handler(url); !launched)
            return std::unexpected(launched.error());
        return Value(Json(nullptr));
    }
    if (command == "reveal_item_in_dir") {
        auto path = TRY(args::read_key<std::string>(args, name, "path"));
        GFile* file = g_file_new_for_path(path.c_str());
        GFile* folder = g_file_get_parent(file);
        // Only an absolute path to an existing file that has a parent folder passes. A relative or
        // missing path gets the "no such file" error, after both GFile objects are released.
        bool const usable = g_path_is_absolute(path.c_str()) && folder && g_file_query_exists(file, nullptr);
        std::string folder_uri;
        if (usable) {
            char* uri = g_file_get_uri(folder);
            folder_uri = uri;
            g_free(uri);
        }
        if (folder)
            g_object_unref(folder);
        g_object_unref(file);
        if (!usable)
            return std::unexpected(shell_texts::open_failed("no such file: " + path));
        // The folder's URI is opened, not the file's, so the desktop shows the folder that
        // contains the item.
        if (auto launched = launch_default_handler(folder_uri); !launched)
            return std::unexpected(launched.error());
        return Value(Json(nullptr));
    }
    return std::unexpected(command_not_found_text(name));
}

CommandResult ShellCommands::run_app(std::string_view command, std::string const& name)
{
    auto const& product = m_context.product;
    if (command == "name")
        return Value(Json(product.name));
    if (command == "version")
        return Value(Json(m_context.configuration.version));
    if (command == "identifier")
        return Value(Json(m_context.configuration.identifier));
    if (command == "shell_version") {
        // Reports the running WebKitGTK version as major.minor.micro; for example, 2, 44 and 1
        // give "2.44.1".
        return Value(Json(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "."
            + std::to_string(webkit_get_micro_version())));
    }
    return std::unexpected(command_not_found_text(name));
}

}
