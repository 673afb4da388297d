// The yardstick for the window benchmarks: the least a WebKitGTK program needs to
// show the same page in a frameless 1280 x 800 window. It serves the built page from
// its folder on disk under the same scheme, and answers script messages to the
// handler "bare" at once with a fixed reply.
//
//   bench_window_bare --root web/dist [--automation]

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

namespace {

// Prefix joined directly to each request path. It is set only by `--root`.
std::string root;
// Global so that the automation session's create-web-view handler can return the one view that
// main builds.
WebKitWebView* view = nullptr;

// An empty or root path maps to /index.html. A file that cannot be read falls back to index.html,
// so unknown paths get the page itself. The request ends with a not-found error only when that
// fallback also fails.
void serve_from_disk(WebKitURISchemeRequest* request, gpointer)
{
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/")
        path = "/index.html";
    char* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents((root + path).c_str(), &contents, &length, nullptr)
        && !g_file_get_contents((root + "/index.html").c_str(), &contents, &length, nullptr)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // Chosen by the requested path's extension; any other extension, or none, is sent as
    // text/html.
    char const* type = path.ends_with(".js") ? "text/javascript"
        : path.ends_with(".css")             ? "text/css"
        : path.ends_with(".png")             ? "image/png"
        : path.ends_with(".jpg")             ? "image/jpeg"
        : path.ends_with(".svg")             ? "image/svg+xml"
        : path.ends_with(".woff2")           ? "font/woff2"
                                             : "text/html";
    // The stream takes over the buffer that g_file_get_contents allocated and frees it with
    // g_free, so the handler frees nothing itself and only drops its own stream reference after
    // finishing the request.
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, gssize(length), g_free);
    webkit_uri_scheme_request_finish(request, stream, gint64(length), type);
    g_object_unref(stream);
}

// Replies at once to every message with the same fixed string, whatever the message carries;
// returning TRUE tells WebKit the reply is handled.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer)
{
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "1null");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) { return view; }

// Names the application for the session and answers each request for a browsing context with the
// existing view, not a new one.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "bare");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}

int main(int argc, char** argv)
{
    bool automation = false;
    // `--root` takes the next argument, and it is ignored when no argument follows.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0)
            automation = true;
        else if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc)
            root = argv[++i];
    }
    gtk_init(&argc, &argv);
    // An ephemeral data manager keeps no cookies or cache on disk between runs.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
    webkit_web_context_register_uri_scheme(context, "app", serve_from_disk, nullptr, nullptr);
    // Marked secure and CORS-enabled, the app scheme is treated as a secure origin and may take
    // part in cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context), "app");
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // A null world name registers the handler in the default script world; the detailed signal
    // name ties on_message to the "bare" handler only.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_message), nullptr);
    // is-controlled-by-automation can only be set at construction, so it goes in with the context
    // and content manager here.
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
        "is-controlled-by-automation", automation, nullptr));
    // A script-driven close of the page ends the main loop, just as destroying the window does.
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer) { gtk_main_quit(); }), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // The load is queued before the window is shown; gtk_main then runs until one of the quit
    // handlers fires.
    webkit_web_view_load_uri(view, "app://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
