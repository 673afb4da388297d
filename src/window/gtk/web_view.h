#pragma once
// The web view of the main window: its web context (website data kept between runs,
// or thrown away under automation), the asset scheme, the bridge, the link rules and
// no context menu of its own.

#include "window/app_context.h"
#include "window/gtk/bridge.h"

#include <webkit2/webkit2.h>

namespace tarvelo::gtk {

enum class Automation {
    Off,
    On, // WebKitWebDriver drives the window
};

enum class Drawing {
    Default,
    SoftwareGl, // no GPU: paint on the processor, composite only what changed
};

// Decides how the web view draws and, under software GL, tells the web processes to
// paint on the processor. Call it before any other thread starts: it may set an
// environment variable that the web processes inherit.
Drawing choose_drawing();

class WebView {
public:
    WebView(AppContext const& context, Bridge& bridge, Automation automation, Drawing drawing);
    WebView(WebView const&) = delete;
    WebView& operator=(WebView const&) = delete;

    WebKitWebView* view() const { return m_view; }
    GtkWidget* widget() const { return GTK_WIDGET(m_view); }
    void load(std::string const& uri);

private:
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);

    AppContext const& m_context;
    WebKitWebContext* m_web_context { nullptr };
    WebKitWebView* m_view { nullptr };
};

}
