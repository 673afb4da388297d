/*
 * Builds the WebKitGTK view that shows the app's page. It sets up a web context with persistent or
 * ephemeral website data, the asset scheme, the answer extension and, under automation, a driver
 * session. Its settings turn off developer tools, navigation gestures and script-opened windows,
 * and the bridge is installed on the view's content manager. Every navigation passes through
 * decide_navigation, which loads it, opens it with the desktop's default handler, or refuses it.
 * choose_drawing picks the drawing mode from the environment and from whether a render node
 * exists.
 */
#include "window/gtk/web_view.h"

#include "base/diagnostics.h"
#include "window/answer_messages.h"
#include "window/navigation_rules.h"
#include "window/software_rendering.h"
#include "window/texts.h"
#include "window/gtk/asset_scheme.h"
#include "window/gtk/data_directories.h"
#include "window/website_data.h"

namespace tarvelo::gtk {

namespace {

WebKitWebsiteDataManager* make_data_manager(AppConfiguration const& configuration, Automation automation)
{
    // Local storage (theme, preferences, media indexes) must survive restarts; a driven
    // test window starts clean every time.
    if (automation == Automation::On)
        return webkit_website_data_manager_new_ephemeral();
    // Both directories are keyed by the app's identifier and prepared before the manager is
    // created on them.
    auto const data = website_data_directory(configuration.identifier);
    auto const cache = website_cache_directory(configuration.identifier);
    prepare_website_data(data, cache);
    return webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
}

void open_externally(char const* uri)
{
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        write_prefixed_diagnostic(shell_texts::link_not_opened(error ? error->message : "unknown error"));
        g_clear_error(&error);
    }
}

bool has_render_node()
{
    // A missing or unreadable /dev/dri counts as having no render node.
    GDir* devices = g_dir_open("/dev/dri", 0, nullptr);
    if (!devices)
        return false;
    bool found = false;
    // Any entry whose name starts with renderD counts. The loop still reads to the last entry so
    // the directory is closed after a full walk.
    while (char const* name = g_dir_read_name(devices))
        found = found || g_str_has_prefix(name, "renderD");
    g_dir_close(devices);
    return found;
}

// Lets the compositor redraw only the part of the window that changed, rather than
// every layer over the whole window for each frame.
void composite_only_damage(WebKitSettings* settings)
{
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        // Only the feature with this identifier is enabled; if the running WebKit lists no such
        // feature, the settings stay unchanged.
        if (g_strcmp0(webkit_feature_get_identifier(feature), "UseDamagingInformationForCompositing") == 0)
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
    webkit_feature_list_unref(features);
}

// Returning TRUE keeps WebKit from showing its own context menu.
gboolean suppress_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

}

Drawing choose_drawing()
{
    char const* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
    // An unset variable becomes nullopt, so the rule can tell an unset variable from a set one.
    auto const libgl = forced ? std::optional<std::string_view>(forced) : std::nullopt;
    if (!draws_gl_in_software(libgl, has_render_node()))
        return Drawing::Default;
    // Painting with llvmpipe's GL costs several times what the processor's own painting
    // does (a Dashboard poll's frame: about half). A value the user set stays.
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
    return Drawing::SoftwareGl;
}

WebView::WebView(AppContext const& context, Bridge& bridge, Automation automation, Drawing drawing)
    : m_context(context)
{
    WebKitWebsiteDataManager* data_manager = make_data_manager(context.configuration, automation);
    // The context property takes its own reference to the data manager, so the local reference is
    // released right after.
    m_web_context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager, nullptr));
    g_object_unref(data_manager);
    register_asset_scheme(m_web_context, *context.assets);
    // The app's extension in the web process carries large answers (answer_channel.h);
    // without it they go the ordinary way.
    std::string const extensions = AnswerChannel::extension_directory();
    // An empty directory means there is no extension to load; the view then sets no extension
    // folder and sends no initialization data.
    if (!extensions.empty()) {
        webkit_web_context_set_web_extensions_directory(m_web_context, extensions.c_str());
        // The extension receives the app's origin and answers only pages under it.
        webkit_web_context_set_web_extensions_initialization_user_data(m_web_context,
            g_variant_new(answer_messages::initialization_type, app_origin));
    }
    if (automation == Automation::On) {
        webkit_web_context_set_automation_allowed(m_web_context, TRUE);
        g_signal_connect(m_web_context, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Damage-only compositing is turned on only when GL is drawn in software.
    if (drawing == Drawing::SoftwareGl)
        composite_only_damage(settings);

    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context, "user-content-manager", content,
        "settings", settings, "is-controlled-by-automation", automation == Automation::On, nullptr));
    // The view holds its settings and content manager through its properties, so the local
    // references are dropped. The bridge is installed before the content manager's reference is
    // released.
    g_object_unref(settings);
    bridge.install(content, m_view);
    g_object_unref(content);

    g_signal_connect(m_view, "context-menu", G_CALLBACK(suppress_context_menu), nullptr);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_close), this);
}

void WebView::load(std::string const& uri) { webkit_web_view_load_uri(m_view, uri.c_str()); }

void WebView::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self)
{
    auto& web_view = *static_cast<WebView*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, web_view.m_context.configuration.product_name.c_str());
    auto const& version = web_view.m_context.product.version;
    // The product version's three parts become the application version the driver sees.
    webkit_application_info_set_version(info, guint64(version.major), guint64(version.minor), guint64(version.patch));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // Every create-web-view request from the driver is answered with this same view.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

WebKitWebView* WebView::on_create_web_view(WebKitAutomationSession*, gpointer self)
{
    // The driver gets the one window there is.
    return static_cast<WebView*>(self)->m_view;
}

gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    // Response decisions, such as whether to show or download a resource, go to WebKit's default
    // handling by returning FALSE.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request without a URI is ignored outright.
    if (!uri) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    auto const target = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationTarget::NewWindow : NavigationTarget::SameWindow;
    auto cause = NavigationCause::Other;
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        // Control or Shift held on a link click marks the click as modified; any other modifier
        // leaves it a plain click.
        bool const modified = webkit_navigation_action_get_modifiers(action) & (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
        cause = modified ? NavigationCause::LinkClickWithModifier : NavigationCause::LinkClick;
    }
    switch (decide_navigation(uri, target, cause)) {
    case NavigationVerdict::Load:
        webkit_policy_decision_use(decision);
        break;
    case NavigationVerdict::OpenExternally:
        webkit_policy_decision_ignore(decision);
        open_externally(uri);
        break;
    case NavigationVerdict::Refuse:
        webkit_policy_decision_ignore(decision);
        break;
    }
    // Returning TRUE settles every navigation and new-window decision here, so WebKit's default
    // handler never runs for them.
    return TRUE;
}

void WebView::on_close(WebKitWebView* view, gpointer)
{
    // When the page asks to close, the top-level window holding the view is destroyed; for the
    // main window, its destroy handler then ends the GTK main loop.
    if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(top))
        gtk_widget_destroy(top);
}

}
