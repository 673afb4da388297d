#pragma once
// The frameless top-level window: size, minimum size, centring, icon, the desktop's
// shadow through GTK's client-side decorations, resize edges,
// window-manager moves started from the page's drag region, and the keyboard
// shortcuts of the default application menu.

#include "window/app_context.h"

#include <gtk/gtk.h>

namespace tarvelo::gtk {

class MainWindow {
public:
    MainWindow(WindowSettings const& settings, WindowIcon const& icon);
    MainWindow(MainWindow const&) = delete;
    MainWindow& operator=(MainWindow const&) = delete;

    GtkWindow* window() const { return m_window; }
    std::string const& label() const { return m_label; }

    // Shows `view` as the window's content; presses near the window's border resize it.
    void set_content(GtkWidget* view);

    // Starts a window-manager move for the primary-button press that is still held
    // on the content; false when no such press exists.
    bool start_dragging();
    void toggle_maximize();
    bool is_maximized() const;
    // Whether the window manager draws a title bar and frame around the window.
    bool has_native_frame() const;

private:
    struct Press {
        guint button { 0 };
        gint root_x { 0 };
        gint root_y { 0 };
        guint32 time { 0 };
        bool held { false };
    };

    static gboolean on_button_press(GtkWidget*, GdkEventButton*, gpointer self);
    static gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer self);
    static gboolean on_motion(GtkWidget*, GdkEventMotion*, gpointer self);
    static gboolean on_key_press(GtkWidget*, GdkEventKey*, gpointer self);

    // The resize edge under a point of the content, if any.
    bool edge_at(GtkWidget* content, double x, double y, GdkWindowEdge& edge) const;

    GtkWindow* m_window { nullptr };
    std::string m_label;
    bool m_resizable { true };
    Press m_press;
    GdkCursor* m_edge_cursor { nullptr };
};

}
