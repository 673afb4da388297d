// The app's extension in the page's web process: it maps the shared blocks the window
// hands it and gives the page the answers written there, so that a large answer does
// not cross WebKit's channel as one message of its own (which costs a fresh shared
// mapping, written, read and copied, per answer).
//
// Built as a library of its own and loaded by WebKit from the folder the window names;
// it touches only the app's own pages and ignores every message it does not know.

#include "window/answer_messages.h"

#include <webkit2/webkit-web-extension.h>

#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

namespace messages = tarvelo::answer_messages;

struct Mapping {
    void const* data;
    std::size_t size;
};

// The web process's blocks, by the window's id for them; every page of the process
// shares them, as it shares the window.
std::unordered_map<guint32, Mapping> blocks;
std::string app_origin;

constexpr char const* context_key = "tarvelo-main-context";

void unmap(guint32 id)
{
    if (auto it = blocks.find(id); it != blocks.end()) {
        munmap(const_cast<void*>(it->second.data), it->second.size);
        blocks.erase(it);
    }
}

bool is_app_page(WebKitWebPage* page)
{
    char const* uri = webkit_web_page_get_uri(page);
    return uri && !app_origin.empty() && std::strncmp(uri, app_origin.c_str(), app_origin.size()) == 0
        && uri[app_origin.size()] == '/';
}

void take_block(WebKitUserMessage* message)
{
    GVariant* parameters = webkit_user_message_get_parameters(message);
    GUnixFDList* descriptors = webkit_user_message_get_fd_list(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ut)")) || !descriptors
        || g_unix_fd_list_get_length(descriptors) != 1)
        return;
    guint32 id;
    guint64 size;
    g_variant_get(parameters, "(ut)", &id, &size);
    int const fd = g_unix_fd_list_get(descriptors, 0, nullptr);
    if (fd < 0)
        return;
    unmap(id);
    // Never map past the file's end: reading there would end the process.
    struct stat file {};
    void* data = MAP_FAILED;
    if (size && fstat(fd, &file) == 0 && guint64(file.st_size) >= size)
        data = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (data != MAP_FAILED)
        blocks[id] = Mapping { data, size };
}

// Hands the answer to the page's waiting call; false when there is no such call, no
// such block or no app page to take it.
bool hand_over(WebKitWebPage* page, GVariant* parameters)
{
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(utd)")))
        return false;
    guint32 id;
    guint64 length;
    double call;
    g_variant_get(parameters, "(utd)", &id, &length, &call);
    auto block = blocks.find(id);
    auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), context_key));
    if (block == blocks.end() || length > block->second.size || !context || !is_app_page(page))
        return false;

    JSCValue* take = jsc_context_get_value(context, messages::page_function);
    bool taken = false;
    if (jsc_value_is_function(take)) {
        // The text is copied into the page's own string here; the block is free after.
        GBytes* bytes = g_bytes_new_static(block->second.data, length);
        JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
        g_bytes_unref(bytes);
        JSCValue* result = jsc_value_function_call(take, G_TYPE_DOUBLE, call, JSC_TYPE_VALUE, text, G_TYPE_NONE);
        taken = jsc_value_is_boolean(result) && jsc_value_to_boolean(result);
        g_object_unref(result);
        g_object_unref(text);
        jsc_context_clear_exception(context);
    }
    g_object_unref(take);
    return taken;
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer)
{
    char const* name = webkit_user_message_get_name(message);
    if (g_strcmp0(name, messages::block) == 0) {
        take_block(message);
        return TRUE;
    }
    if (g_strcmp0(name, messages::drop) == 0) {
        GVariant* parameters = webkit_user_message_get_parameters(message);
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"))) {
            guint32 id;
            g_variant_get(parameters, "(u)", &id);
            unmap(id);
        }
        return TRUE;
    }
    if (g_strcmp0(name, messages::answer) == 0) {
        bool const taken = hand_over(page, webkit_user_message_get_parameters(message));
        webkit_user_message_send_reply(message, webkit_user_message_new(messages::answer, g_variant_new("(b)", taken)));
        return TRUE;
    }
    return FALSE;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    if (!webkit_frame_is_main_frame(frame))
        return;
    // The page's scripts live in the main frame's context of the default world.
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    g_object_set_data_full(G_OBJECT(page), context_key, context, g_object_unref);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(messages::ready, g_variant_new("(u)", messages::version)),
        nullptr, nullptr, nullptr);
}

}

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension, GVariant const* data)
{
    auto* parameters = const_cast<GVariant*>(data);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(messages::initialization_type)))
        return;
    char const* origin = nullptr;
    g_variant_get(parameters, "(&s)", &origin);
    app_origin = origin;
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared), nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
