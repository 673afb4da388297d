#include "window/gtk/main_window.h"

#include <cstring>

namespace tarvelo::gtk {

namespace {

// Width of the band along the border where a press resizes, and of the corners.
constexpr double edge_band = 5;
constexpr double corner_band = 14;

char const* cursor_name(GdkWindowEdge edge)
{
    switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH: return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
    case GDK_WINDOW_EDGE_WEST: return "w-resize";
    case GDK_WINDOW_EDGE_EAST: return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
    }
    return "default";
}

// The frame GTK draws for a client-decorated window: where the screen composites and
// the window manager reads _GTK_FRAME_EXTENTS, only the theme's shadow outside the
// content (none while maximised, tiled or fullscreen); elsewhere ("solid-csd") nothing,
// instead of the theme's grey border inside the window. Square corners, as the page's
// title bar has.
constexpr char const* frame_style = "window#tarvelo-main decoration { border-radius: 0; }"
                                    "window#tarvelo-main.solid-csd decoration { margin: 0; padding: 0; border-width: 0; box-shadow: none; }";

void keep_frameless_with_shadow(GtkWindow* window)
{
    gtk_widget_set_name(GTK_WIDGET(window), "tarvelo-main");
    // An empty title bar that is never shown: GTK decorates the window itself (no
    // native frame from the window manager) and the page draws the title bar.
    GtkWidget* title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(title_bar, TRUE);
    gtk_window_set_titlebar(window, title_bar);
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, frame_style, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(style),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);
}

}

MainWindow::MainWindow(WindowSettings const& settings, WindowIcon const& icon)
    : m_label(settings.label)
    , m_resizable(settings.resizable)
{
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, settings.title.c_str());
    if (!settings.decorations && settings.shadow)
        keep_frameless_with_shadow(m_window);
    else
        gtk_window_set_decorated(m_window, settings.decorations);
    gtk_window_set_default_size(m_window, settings.width, settings.height);
    GdkGeometry geometry {};
    geometry.min_width = settings.min_width;
    geometry.min_height = settings.min_height;
    gtk_window_set_geometry_hints(m_window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(m_window, settings.resizable);
    if (settings.centred)
        gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    gtk_window_set_deletable(m_window, settings.closable);
    gtk_window_set_accept_focus(m_window, settings.focused);

    if (icon.rgba.size() == std::size_t(icon.width) * icon.height * 4) {
        // The pixbuf reads the shell's icon bytes in place; they live for the whole process.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
            int(icon.height), int(icon.width) * 4, nullptr, nullptr);
        gtk_window_set_icon(m_window, pixbuf);
        g_object_unref(pixbuf);
    }

    g_signal_connect(m_window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_key_press), this);
}

void MainWindow::set_content(GtkWidget* view)
{
    gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), this);
    gtk_container_add(GTK_CONTAINER(m_window), view);
}

bool MainWindow::edge_at(GtkWidget* content, double x, double y, GdkWindowEdge& edge) const
{
    if (!m_resizable || is_maximized())
        return false;
    double const width = gtk_widget_get_allocated_width(content);
    double const height = gtk_widget_get_allocated_height(content);
    bool const left = x < edge_band, right = x >= width - edge_band;
    bool const top = y < edge_band, bottom = y >= height - edge_band;
    if (!left && !right && !top && !bottom)
        return false;
    bool const near_left = x < corner_band, near_right = x >= width - corner_band;
    bool const near_top = y < corner_band, near_bottom = y >= height - corner_band;
    if ((top && near_left) || (left && near_top))
        edge = GDK_WINDOW_EDGE_NORTH_WEST;
    else if ((top && near_right) || (right && near_top))
        edge = GDK_WINDOW_EDGE_NORTH_EAST;
    else if ((bottom && near_left) || (left && near_bottom))
        edge = GDK_WINDOW_EDGE_SOUTH_WEST;
    else if ((bottom && near_right) || (right && near_bottom))
        edge = GDK_WINDOW_EDGE_SOUTH_EAST;
    else if (top)
        edge = GDK_WINDOW_EDGE_NORTH;
    else if (bottom)
        edge = GDK_WINDOW_EDGE_SOUTH;
    else if (left)
        edge = GDK_WINDOW_EDGE_WEST;
    else
        edge = GDK_WINDOW_EDGE_EAST;
    return true;
}

gboolean MainWindow::on_button_press(GtkWidget* content, GdkEventButton* event, gpointer data)
{
    auto& self = *static_cast<MainWindow*>(data);
    if (event->type != GDK_BUTTON_PRESS)
        return FALSE;
    self.m_press = { event->button, int(event->x_root), int(event->y_root), event->time, true };
    GdkWindowEdge edge;
    if (event->button == GDK_BUTTON_PRIMARY && self.edge_at(content, event->x, event->y, edge)) {
        self.m_press.held = false;
        gtk_window_begin_resize_drag(self.m_window, edge, int(event->button), int(event->x_root), int(event->y_root), event->time);
        return TRUE;
    }
    return FALSE;
}

gboolean MainWindow::on_button_release(GtkWidget*, GdkEventButton* event, gpointer data)
{
    auto& self = *static_cast<MainWindow*>(data);
    if (event->button == self.m_press.button)
        self.m_press.held = false;
    return FALSE;
}

gboolean MainWindow::on_motion(GtkWidget* content, GdkEventMotion* event, gpointer data)
{
    auto& self = *static_cast<MainWindow*>(data);
    GdkWindowEdge edge;
    GdkWindow* surface = gtk_widget_get_window(content);
    if (!surface)
        return FALSE;
    if (self.edge_at(content, event->x, event->y, edge)) {
        if (self.m_edge_cursor)
            g_object_unref(self.m_edge_cursor);
        self.m_edge_cursor = gdk_cursor_new_from_name(gdk_window_get_display(surface), cursor_name(edge));
        gdk_window_set_cursor(surface, self.m_edge_cursor);
        return TRUE; // the page's own cursor would replace the resize cursor
    }
    if (self.m_edge_cursor) {
        g_object_unref(self.m_edge_cursor);
        self.m_edge_cursor = nullptr;
        gdk_window_set_cursor(surface, nullptr);
    }
    return FALSE;
}

gboolean MainWindow::on_key_press(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto& self = *static_cast<MainWindow*>(data);
    // The application menu's shortcuts: Quit, Close Window and Minimize.
    auto const modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != GDK_CONTROL_MASK && modifiers != GDK_META_MASK && modifiers != GDK_SUPER_MASK)
        return FALSE;
    switch (gdk_keyval_to_lower(event->keyval)) {
    case GDK_KEY_q:
        gtk_main_quit();
        return TRUE;
    case GDK_KEY_w:
        gtk_window_close(self.m_window);
        return TRUE;
    case GDK_KEY_m:
        gtk_window_iconify(self.m_window);
        return TRUE;
    default:
        return FALSE;
    }
}

bool MainWindow::start_dragging()
{
    if (!m_press.held || m_press.button != GDK_BUTTON_PRIMARY)
        return false;
    // The page's message arrives after the press; if the button is no longer down by
    // then (or the press never came from the pointer), a move would wait for a release
    // that has already happened.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(m_window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(m_window))));
    GdkModifierType buttons {};
    if (surface && pointer)
        gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &buttons);
    if (!(buttons & GDK_BUTTON1_MASK)) {
        m_press.held = false;
        return false;
    }
    m_press.held = false; // the window manager takes the pointer until the release
    gtk_window_begin_move_drag(m_window, int(m_press.button), m_press.root_x, m_press.root_y, m_press.time);
    return true;
}

bool MainWindow::has_native_frame() const
{
    return gtk_window_get_decorated(m_window) && !gtk_window_get_titlebar(m_window);
}

bool MainWindow::is_maximized() const { return gtk_window_is_maximized(m_window); }

void MainWindow::toggle_maximize()
{
    if (is_maximized())
        gtk_window_unmaximize(m_window);
    else
        gtk_window_maximize(m_window);
}

}
