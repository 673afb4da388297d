#pragma once
// The script bridge: the page calls `window.__TARVELO_INTERNALS__.invoke(cmd, args)`,
// which posts one message to the web view's "tarvelo" handler and gets one reply.
//
// A call is checked against the command access table: shell commands run here on the
// main thread, the program's commands go to the dispatcher, whose task commands answer
// from a worker thread; every answer is handed back to WebKit on the main thread, a
// large one through the answer channel when the page's extension is there.

#include "window/app_context.h"
#include "window/gtk/answer_channel.h"
#include "window/gtk/shell_commands.h"
#include "command/dispatcher.h"

#include <webkit2/webkit2.h>

#include <string>

namespace tarvelo::gtk {

class Bridge {
public:
    // `media_proxy_token` goes to the page beside the bridge's own token.
    Bridge(AppContext const& context, Dispatcher& dispatcher, ShellCommands& shell_commands, std::string media_proxy_token);

    // Registers the message handler and the page script on `content`, for `view`.
    void install(WebKitUserContentManager* content, WebKitWebView* view);

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self);
    void handle(JSCValue* message, WebKitScriptMessageReply* reply);

    AppContext const& m_context;
    Dispatcher& m_dispatcher;
    ShellCommands& m_shell_commands;
    WebKitWebView* m_view { nullptr };
    AnswerChannel m_answers;
    // Known only to the script placed in the program's own top-level page, so that a
    // frame of another origin that reaches the handler is told apart.
    std::string m_token;
    std::string m_media_proxy_token;
};

// The page script: the bridge object and the drag region.
std::string bridge_script(std::string_view token, std::string_view media_proxy_token);

}
