#pragma once
// Large answers to the page through the app's extension in the web process: the text
// is written into a shared block the extension has mapped, and only a short message
// naming the block and the call crosses WebKit's channel. Used once the extension has
// said it is there; without it (or while all blocks are busy) answers go the ordinary
// way. Lives as long as its view, on the main thread.

#include "window/answer_buffers.h"

#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace tarvelo::gtk {

class AnswerChannel {
public:
    // Below this a text costs WebKit's channel little, and goes the ordinary way.
    static constexpr std::size_t smallest_answer = 16 * 1024;

    // Listens to `view` for its page extension.
    void attach(WebKitWebView* view);

    // Whether an answer of `size` bytes would go through the channel now.
    bool takes(std::size_t size) const { return m_ready && m_view && size >= smallest_answer; }

    // Hands `json` to the page's call numbered `call`. False when the channel cannot
    // take it (no extension, too small, no free block); else `done` runs later on the
    // main thread, with true once the page has the answer and false when it was not
    // taken, in which case the caller answers the ordinary way.
    bool send(double call, std::string_view json, std::function<void(bool taken)> done);

    // Where the extension is found: the folder "web-extensions" beside the executable,
    // else the installed package's folder for it; empty when neither exists.
    static std::string extension_directory();

private:
    static gboolean on_message(WebKitWebView*, WebKitUserMessage* message, gpointer self);
    static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static void on_answered(GObject* view, GAsyncResult* result, gpointer data);

    // The blocks given up since the last message, unmapped by the extension too.
    void send_drops();

    WebKitWebView* m_view { nullptr };
    AnswerBuffers m_buffers;
    bool m_ready { false };
};

}
