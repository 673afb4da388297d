#include "window/gtk/bridge.h"

#include "base/json_read.h"
#include "window/answer_script.h"
#include "window/navigation_rules.h"
#include "window/texts.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>

namespace tarvelo::gtk {

// What a reply needs to go as a script: the view whose page made the call and the
// name of that page's resolver.
struct ScriptRoute {
    ScriptRoute(WebKitWebView* page_view, std::string resolver_name)
        : resolver(std::move(resolver_name))
    {
        g_weak_ref_init(&view, page_view);
    }
    ScriptRoute(ScriptRoute const&) = delete;
    ScriptRoute& operator=(ScriptRoute const&) = delete;
    ~ScriptRoute() { g_weak_ref_clear(&view); }

    mutable GWeakRef view; // a value may still be on its way when the view has gone
    std::string resolver;
};

namespace {

constexpr char const* handler_name = "tarvelo";

std::string random_token()
{
    std::random_device source; // the kernel's random source
    std::string token;
    constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        token.push_back(digits[source() % 16]);
    return token;
}

// One reply handed to WebKit on the main thread: a text for the reply, or a script
// that carries the value to the page's resolver.
struct Delivery {
    Delivery(WebKitScriptMessageReply* reply, JSCContext* context, std::string text)
        : reply(reply)
        , context(context)
        , text(std::move(text))
    {
    }
    Delivery(Delivery const&) = delete;
    Delivery& operator=(Delivery const&) = delete;
    ~Delivery()
    {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }

    // The string reply of a script that could not go: "1" and the value's JSON.
    std::string envelope() const { return "1" + text.substr(json_at, json_size); }

    WebKitScriptMessageReply* reply;
    JSCContext* context;
    std::string text; // "1" and the value's JSON, "0" and the error text, or the script
    std::shared_ptr<ScriptRoute const> route; // set when `text` is a script
    std::size_t json_at { 0 };
    std::size_t json_size { 0 };
};

void return_text(Delivery& delivery, std::string_view text)
{
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(delivery.context, bytes);
    webkit_script_message_reply_return_value(delivery.reply, value);
    g_object_unref(value);
    g_bytes_unref(bytes);
}

// The script has run (the page's promise holds the value, and the reply only says
// so) or it could not run (the value goes as the string reply after all).
void on_answer_script_ran(GObject* view, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
        g_object_unref(value);
        return_text(*delivery, "2");
        return;
    }
    g_error_free(error);
    return_text(*delivery, delivery->envelope());
}

// A script goes only into the view's page while that is the program's own; the
// reply waits for its outcome.
void send_script(std::unique_ptr<Delivery>& delivery)
{
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&delivery->route->view));
    char const* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    if (!uri || origin_of(uri) != PageOrigin::Local) {
        return_text(*delivery, delivery->envelope());
    } else {
        auto const& script = delivery->text;
        webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
            on_answer_script_ran, delivery.release());
    }
    if (view)
        g_object_unref(view);
}

gboolean deliver(gpointer data)
{
    auto& slot = *static_cast<std::unique_ptr<Delivery>*>(data);
    if (slot->route)
        send_script(slot);
    else
        return_text(*slot, slot->text);
    return G_SOURCE_REMOVE;
}

void free_delivery(gpointer data)
{
    delete static_cast<std::unique_ptr<Delivery>*>(data);
}

// The page's pending promise for one call. It is answered exactly once, from any
// thread; if every holder lets go without answering, the call is rejected rather than
// left waiting.
class PendingReply {
public:
    // With `route`, a large value may go to the page as a script for the page's call
    // `call_id`.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, std::string command, std::shared_ptr<ScriptRoute const> route,
        std::uint64_t call_id)
        : m_reply(webkit_script_message_reply_ref(reply))
        , m_context(JSC_CONTEXT(g_object_ref(context)))
        , m_command(std::move(command))
        , m_route(std::move(route))
        , m_call_id(call_id)
    {
    }
    PendingReply(PendingReply const&) = delete;
    PendingReply& operator=(PendingReply const&) = delete;

    ~PendingReply()
    {
        if (!m_answered.exchange(true))
            send(make_delivery("0" + shell_texts::ended_without_answer(m_command)));
        else if (m_reply) {
            webkit_script_message_reply_unref(m_reply);
            g_object_unref(m_context);
        }
    }

    // The script, when there is one, is made here, on the thread that has the value.
    void resolve(std::string const& json)
    {
        if (m_answered.exchange(true))
            return;
        if (!m_route || !answer_may_go_as_script(json)) {
            send(make_delivery("1" + json));
            return;
        }
        auto script = answer_script(m_route->resolver, m_call_id, json);
        auto const json_at = script.size() - json.size() - 2; // the script ends with "])"
        auto delivery = make_delivery(std::move(script));
        delivery->route = std::move(m_route);
        delivery->json_at = json_at;
        delivery->json_size = json.size();
        send(std::move(delivery));
    }
    void reject(std::string const& text) { finish("0" + text); }
    void answer(std::expected<std::string, std::string> const& outcome)
    {
        if (outcome)
            resolve(*outcome);
        else
            reject(outcome.error());
    }

private:
    void finish(std::string envelope)
    {
        if (m_answered.exchange(true))
            return;
        send(make_delivery(std::move(envelope)));
    }

    // The delivery takes over the references.
    std::unique_ptr<Delivery> make_delivery(std::string text)
    {
        return std::make_unique<Delivery>(std::exchange(m_reply, nullptr), m_context, std::move(text));
    }

    // Runs at once when called on the main thread, else queues to it.
    static void send(std::unique_ptr<Delivery> delivery)
    {
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver, new std::unique_ptr<Delivery>(std::move(delivery)), free_delivery);
    }

    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
    std::string m_command;
    std::shared_ptr<ScriptRoute const> m_route;
    std::uint64_t m_call_id;
    std::atomic<bool> m_answered { false };
};

}

Bridge::Bridge(AppContext const& context, Dispatcher& dispatcher, ShellCommands& shell_commands)
    : m_context(context)
    , m_dispatcher(dispatcher)
    , m_shell_commands(shell_commands)
    , m_token(random_token())
{
}

Bridge::~Bridge() = default;

void Bridge::install(WebKitUserContentManager* content, WebKitWebView* view)
{
    m_view = view;
    m_route = std::make_shared<ScriptRoute const>(view, answer_resolver_name(m_token));
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::tarvelo", G_CALLBACK(on_message), this);

    std::string const pages = std::string(app_origin) + "/*";
    char const* allow_list[] = { pages.c_str(), nullptr };
    std::string const source = bridge_script(m_token);
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self)
{
    static_cast<Bridge*>(self)->handle(message, reply);
    return TRUE;
}

void Bridge::handle(JSCValue* message, WebKitScriptMessageReply* reply)
{
    Json call;
    if (jsc_value_is_string(message)) {
        char* text = jsc_value_to_string(message);
        call = read_json(text).value_or(Json());
        g_free(text);
    }
    // [token, command, arguments], and from the page script also the call's id, to
    // which a large value can be handed by script.
    bool const well_formed = call.is_array() && (call.size() == 3 || (call.size() == 4 && call[3].is_number_unsigned()))
        && call[0].is_string() && call[1].is_string();
    // A frame that never received the page script (another origin) cannot know the token.
    bool const from_page_script = well_formed && call[0].get<std::string>() == m_token;
    bool const by_script = from_page_script && call.size() == 4;
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), well_formed ? call[1].get<std::string>() : "",
        by_script ? m_route : nullptr, by_script ? call[3].get<std::uint64_t>() : 0);
    if (!well_formed) {
        pending->reject(shell_texts::malformed_message);
        return;
    }
    std::string const name = call[1].get<std::string>();
    Json args = std::move(call[2]);

    char const* uri = webkit_web_view_get_uri(m_view);
    auto const origin = from_page_script && uri ? origin_of(uri) : PageOrigin::Remote;
    auto route = route_call(m_context.access, name, m_context.configuration.windows.at(0).label, m_context.configuration.windows.at(0).label, origin);

    if (auto const* refused = std::get_if<RefusedCall>(&route)) {
        pending->reject(refused->text);
        return;
    }
    if (auto const* shell = std::get_if<ShellCall>(&route)) {
        auto result = m_shell_commands.run(shell->group, shell->command, args);
        if (result)
            pending->resolve(result->dump());
        else
            pending->reject(result.error());
        return;
    }
    bool const handled = m_dispatcher.handle(name, std::move(args), [pending](std::expected<std::string, std::string> outcome) {
        pending->answer(outcome);
    });
    if (!handled)
        pending->reject(command_not_found_text(name));
}

}
