/*
 * Delivers JSON answers from the native side to the page's web process through shared buffer
 * blocks leased from m_buffers. send copies the text into a leased block, first handing the page a
 * duplicate of the block's descriptor when the lease carries one, then posts an answer message
 * naming the block, the length and the call. on_answered frees the block once the page replies,
 * announces dropped blocks and reports whether the page took the answer. on_message records
 * whether the page's ready message has a matching version, on_terminated marks the channel not
 * ready, and both reset the buffers' peer state. attach must come first, since it stores the view
 * that every message goes to.
 */
#include "window/gtk/answer_channel.h"

#include "window/answer_messages.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace tarvelo::gtk {

namespace {

namespace messages = answer_messages;

// Allocated per answer in send and freed by on_answered. It carries the block to release and the
// caller's completion.
struct InFlight {
    AnswerChannel* channel;
    std::uint32_t block;
    std::function<void(bool)> done;
};

}

void AnswerChannel::attach(WebKitWebView* view)
{
    m_view = view;
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_message), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

std::string AnswerChannel::extension_directory()
{
    // Resolved from the running executable's path. The result is an empty string when that link
    // cannot be read or neither folder exists.
    char* executable = g_file_read_link("/proc/self/exe", nullptr);
    if (!executable)
        return {};
    char* folder = g_path_get_dirname(executable);
    g_free(executable);
    // The build tree keeps the folder beside the executable; an installed app finds
    // it in its package's library folder, relative to bin/.
    std::string found;
    for (char const* relative : { "web-extensions", TARVELO_INSTALLED_EXTENSIONS }) {
        std::string directory = std::string(folder) + "/" + relative;
        if (g_file_test(directory.c_str(), G_FILE_TEST_IS_DIR)) {
            found = std::move(directory);
            break;
        }
    }
    g_free(folder);
    return found;
}

// Returns false without ever calling done when takes refuses the size, no block can be leased, or
// the descriptor cannot be duplicated. Only a true return leads to done being called.
bool AnswerChannel::send(double call, std::string_view json, std::function<void(bool taken)> done)
{
    if (!takes(json.size()))
        return false;
    auto lease = m_buffers.lease(json.size());
    if (!lease)
        return false;
    if (lease->descriptor) {
        // The fd list takes ownership of the descriptors it is given, so it gets a duplicate and
        // the lease keeps its own.
        int descriptor = dup(*lease->descriptor);
        if (descriptor < 0) {
            m_buffers.release(lease->id);
            m_buffers.forget_peer();
            return false;
        }
        GUnixFDList* descriptors = g_unix_fd_list_new_from_array(&descriptor, 1);
        auto* message = webkit_user_message_new_with_fd_list(messages::block,
            g_variant_new("(ut)", lease->id, guint64(lease->bytes.size())), descriptors);
        g_object_unref(descriptors);
        // The block message goes out ahead of the answer message that names the same block id.
        webkit_web_view_send_message_to_page(m_view, message, nullptr, nullptr, nullptr);
    }
    std::memcpy(lease->bytes.data(), json.data(), json.size());
    auto* in_flight = new InFlight { this, lease->id, std::move(done) };
    auto* message = webkit_user_message_new(messages::answer, g_variant_new("(utd)", lease->id, guint64(json.size()), call));
    webkit_web_view_send_message_to_page(m_view, message, nullptr, on_answered, in_flight);
    return true;
}

void AnswerChannel::on_answered(GObject* view, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<InFlight> in_flight(static_cast<InFlight*>(data));
    // "b" writes a gboolean (an int): into a bool it would write past the variable.
    gboolean taken = FALSE;
    if (WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
        GVariant* parameters = webkit_user_message_get_parameters(reply);
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
            g_variant_get(parameters, "(b)", &taken);
        g_object_unref(reply);
    }
    // The page has copied the text out (or never will): the block is free.
    in_flight->channel->m_buffers.release(in_flight->block);
    in_flight->channel->send_drops();
    in_flight->done(taken != FALSE);
}

void AnswerChannel::send_drops()
{
    for (auto id : m_buffers.take_dropped())
        webkit_web_view_send_message_to_page(m_view, webkit_user_message_new(messages::drop, g_variant_new("(u)", id)), nullptr, nullptr, nullptr);
}

gboolean AnswerChannel::on_message(WebKitWebView*, WebKitUserMessage* message, gpointer self)
{
    if (g_strcmp0(webkit_user_message_get_name(message), messages::ready) != 0)
        return FALSE;
    auto& channel = *static_cast<AnswerChannel*>(self);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    guint32 version = 0;
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)")))
        g_variant_get(parameters, "(u)", &version);
    // A page of a new web process: it has none of the blocks yet.
    channel.m_buffers.forget_peer();
    // A page of another protocol version leaves the channel not ready.
    channel.m_ready = version == messages::version;
    return TRUE;
}

void AnswerChannel::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self)
{
    auto& channel = *static_cast<AnswerChannel*>(self);
    channel.m_ready = false;
    channel.m_buffers.forget_peer();
}

}
