#include "window/gtk/bridge.h"

#include "base/json_read.h"
#include "window/navigation_rules.h"
#include "window/texts.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <thread>

namespace tarvelo::gtk {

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

// One reply handed to WebKit on the main thread: the envelope's text ("1" and the
// value's JSON, or "0" and the error text), or, for a large value, the value through
// the answer channel and then "2" ("the page has it") as the reply.
struct Delivery {
    Delivery(WebKitScriptMessageReply* reply, JSCContext* context, bool ok, std::string text, std::optional<double> call, AnswerChannel* channel)
        : reply(reply)
        , context(context)
        , ok(ok)
        , text(std::move(text))
        , call(call)
        , channel(channel)
    {
    }
    Delivery(Delivery&& other) noexcept
        : reply(std::exchange(other.reply, nullptr))
        , context(std::exchange(other.context, nullptr))
        , ok(other.ok)
        , text(std::move(other.text))
        , call(other.call)
        , channel(other.channel)
    {
    }
    Delivery(Delivery const&) = delete;
    Delivery& operator=(Delivery const&) = delete;
    ~Delivery()
    {
        if (reply)
            webkit_script_message_reply_unref(reply);
        if (context)
            g_object_unref(context);
    }

    void return_text(std::string_view envelope) const
    {
        GBytes* bytes = g_bytes_new(envelope.data(), envelope.size());
        JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
        g_bytes_unref(bytes);
    }
    void return_envelope() const { return_text((ok ? "1" : "0") + text); }

    WebKitScriptMessageReply* reply;
    JSCContext* context;
    bool ok;
    std::string text;
    std::optional<double> call;
    AnswerChannel* channel;
};

gboolean deliver(gpointer data)
{
    auto* delivery = static_cast<Delivery*>(data);
    if (delivery->ok && delivery->call && delivery->channel && delivery->channel->takes(delivery->text.size())) {
        auto held = std::make_shared<Delivery>(std::move(*delivery));
        bool const sent = held->channel->send(*held->call, held->text, [held](bool taken) {
            if (taken)
                held->return_text("2");
            else
                held->return_envelope();
        });
        if (!sent)
            held->return_envelope();
        return G_SOURCE_REMOVE;
    }
    delivery->return_envelope();
    return G_SOURCE_REMOVE;
}

void free_delivery(gpointer data) { delete static_cast<Delivery*>(data); }

// The page's pending promise for one call. It is answered exactly once, from any
// thread; if every holder lets go without answering, the call is rejected rather than
// left waiting.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, std::string command, std::optional<double> call, AnswerChannel* channel)
        : m_reply(webkit_script_message_reply_ref(reply))
        , m_context(JSC_CONTEXT(g_object_ref(context)))
        , m_command(std::move(command))
        , m_call(call)
        , m_channel(channel)
    {
    }
    PendingReply(PendingReply const&) = delete;
    PendingReply& operator=(PendingReply const&) = delete;

    ~PendingReply()
    {
        if (!m_answered.exchange(true))
            send(false, shell_texts::ended_without_answer(m_command));
        else if (m_reply) {
            webkit_script_message_reply_unref(m_reply);
            g_object_unref(m_context);
        }
    }

    void resolve(std::string json) { finish(true, std::move(json)); }
    void reject(std::string text) { finish(false, std::move(text)); }
    void answer(std::expected<std::string, std::string> outcome)
    {
        if (outcome)
            resolve(std::move(*outcome));
        else
            reject(std::move(outcome.error()));
    }

private:
    void finish(bool ok, std::string text)
    {
        if (m_answered.exchange(true))
            return;
        send(ok, std::move(text));
    }

    // Runs at once when called on the main thread, else queues to it; the delivery
    // takes over the references. Never through g_main_context_invoke: from another
    // thread, while the main loop does not hold the default context (before it
    // starts, once it has returned at quit), that runs the delivery on the calling
    // thread, and with it JavaScriptCore, which only the main thread may use.
    void send(bool ok, std::string text)
    {
        auto* delivery = new Delivery { std::exchange(m_reply, nullptr), std::exchange(m_context, nullptr), ok, std::move(text), m_call, m_channel };
        if (std::this_thread::get_id() == m_main_thread) {
            deliver(delivery);
            free_delivery(delivery);
            return;
        }
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, deliver, delivery, free_delivery);
        g_source_attach(source, nullptr);
        g_source_unref(source);
    }

    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
    std::string m_command;
    std::optional<double> m_call;
    AnswerChannel* m_channel;
    std::thread::id const m_main_thread { std::this_thread::get_id() }; // made where WebKit's signal runs
    std::atomic<bool> m_answered { false };
};

// The page's number for a call, when it gave one: a whole number it can look up.
std::optional<double> call_number(Json const& call)
{
    if (call.size() < 4 || !call[3].is_number_unsigned() || call[3].get<std::uint64_t>() > (std::uint64_t(1) << 53))
        return std::nullopt;
    return double(call[3].get<std::uint64_t>());
}

}

Bridge::Bridge(AppContext const& context, Dispatcher& dispatcher, ShellCommands& shell_commands, std::string media_proxy_token)
    : m_context(context)
    , m_dispatcher(dispatcher)
    , m_shell_commands(shell_commands)
    , m_token(random_token())
    , m_media_proxy_token(std::move(media_proxy_token))
{
}

void Bridge::install(WebKitUserContentManager* content, WebKitWebView* view)
{
    m_view = view;
    m_answers.attach(view);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::tarvelo", G_CALLBACK(on_message), this);

    std::string const pages = std::string(app_origin) + "/*";
    char const* allow_list[] = { pages.c_str(), nullptr };
    std::string const source = bridge_script(m_token, m_media_proxy_token);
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
    bool const well_formed = call.is_array() && (call.size() == 3 || call.size() == 4) && call[0].is_string() && call[1].is_string();
    if (!well_formed) {
        PendingReply(reply, jsc_value_get_context(message), "", std::nullopt, nullptr).reject(shell_texts::malformed_message);
        return;
    }
    std::string const name = call[1].get<std::string>();
    Json args = std::move(call[2]);

    // A frame that never received the page script (another origin) cannot know the token.
    char const* uri = webkit_web_view_get_uri(m_view);
    auto const origin = call[0].get<std::string>() == m_token && uri ? origin_of(uri) : PageOrigin::Remote;
    auto route = route_call(m_context.access, name, m_context.configuration.windows.at(0).label, m_context.configuration.windows.at(0).label, origin);
    // Only the app's own page takes answers through the channel.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), name,
        origin == PageOrigin::Local ? call_number(call) : std::nullopt, &m_answers);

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
        pending->answer(std::move(outcome));
    });
    if (!handled)
        pending->reject(command_not_found_text(name));
}

}
