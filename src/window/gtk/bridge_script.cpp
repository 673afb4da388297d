/*
 * Builds the JavaScript placed in the app's pages by joining fixed pieces of script around the
 * values known only at run time: the bridge token, the media proxy's token, the movie pictures'
 * address and the window property name from `answer_messages`. The script keeps the page's waiting
 * calls in a map keyed by call number and settles each one once, from the message reply or from
 * the window function. It exposes `invoke` and the media values on a frozen
 * `__TARVELO_INTERNALS__`, and turns mouse presses on drag regions into window commands.
 */
#include "window/gtk/bridge.h"

#include "media/media_proxy.h"
#include "media/movie_search.h"
#include "window/answer_messages.h"

namespace tarvelo::gtk {

namespace {

// Placed at document start in the top-level frame of the program's own pages. Replies
// arrive as one text: "1" and the value's JSON, or "0" and the error text, so that a
// rejection is always the plain text whatever WebKit makes of errors; or "2" when the
// value came before, through the app's extension (answer_channel.h).
constexpr std::string_view script_before_token = R"js((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.tarvelo;
  if (!handler || window.__TARVELO_INTERNALS__) return;
  const post = handler.postMessage.bind(handler);
  const token = ')js";

// Begins with "';" so that it reads as the end of the token's quoted text; `bridge_script` drops
// those two characters because it has already closed the quote itself. The first call number is at
// most 4294967295 * 1024, about 4.4e12, so numbers stay whole and below 2^53, which is the limit
// the bridge's `call_number` accepts. `settle` removes the entry before running `outcome`, so a
// reply of "2" that arrives after the window function has already settled the call finds no entry
// and does nothing.
constexpr std::string_view script_after_token = R"js(';
  const textOf = (error) =>
    error !== null && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);

  // Calls waiting for their answer, by number. The answer comes as the reply to the
  // call's message, or, when it is large, first through the app's extension in this
  // process (then the reply is "2", and finds the call settled).
  // The numbers start at random, so that an answer still on its way to a document
  // that was since reloaded never meets a call of the new one.
  const waiting = new Map();
  let calls = crypto.getRandomValues(new Uint32Array(1))[0] * 1024;
  const settle = (call, outcome) => {
    const entry = waiting.get(call);
    if (entry === undefined) return false;
    waiting.delete(call);
    outcome(entry);
    return true;
  };
  const settleWithJson = (call, json) =>
    settle(call, ({ resolve, reject }) => {
      let value;
      try {
        value = JSON.parse(json);
      } catch (error) {
        reject(textOf(error));
        return;
      }
      resolve(value);
    });

  function invoke(cmd, args) {
    const call = ++calls;
    const name = String(cmd);
    let message;
    try {
      message = JSON.stringify([token, name, args === undefined || args === null ? {} : args, call]);
    } catch (error) {
      return Promise.reject(textOf(error));
    }
    return new Promise((resolve, reject) => {
      waiting.set(call, { resolve, reject });
      post(message).then(
        (reply) => {
          const text = String(reply);
          if (text[0] === '1') settleWithJson(call, text.slice(1));
          else if (text[0] === '2') settle(call, (entry) => entry.reject('Command ' + name + ' ended without an answer'));
          else settle(call, (entry) => entry.reject(text.slice(1)));
        },
        (error) => settle(call, (entry) => entry.reject(textOf(error))));
    });
  }

  Object.defineProperty(window, ')js";

// Closes the window property's definition. Its function settles a waiting call from a call number
// and a JSON text, and because the property is neither writable nor configurable, the page cannot
// replace it. A drag command's failure is caught and ignored, so a press never leaves an unhandled
// rejection.
constexpr std::string_view script_after_page_function = R"js(', {
    value: (call, json) => settleWithJson(call, json),
    writable: false,
    enumerable: false,
    configurable: false,
  });

  Object.defineProperty(window, '__TARVELO_INTERNALS__', {
    value: Object.freeze({ invoke, mediaProxyToken, movieImageBase }),
    writable: false,
    configurable: false,
  });

  // Elements that carry the drag-region attribute themselves (not through a parent)
  // move the window; a double click toggles maximise.
  const attribute = 'data-tarvelo-drag-region';
  document.addEventListener('mousedown', (event) => {
    const target = event.target;
    if (event.button !== 0 || !(target instanceof Element)) return;
    if (!target.hasAttribute(attribute) || target.getAttribute(attribute) === 'false') return;
    event.preventDefault();
    const command = event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
    invoke(command, {}).catch(() => {});
  });
})();
)js";

}

// Returns the whole page script for `token` and `media_proxy_token`. The token is placed inside
// single quotes without escaping, so it must contain no quote or backslash; `random_token` yields
// only hex digits.
std::string bridge_script(std::string_view token, std::string_view media_proxy_token)
{
    // The media proxy's token and the movie pictures' address travel beside the
    // bridge token; both are plain texts that JSON quotes safely.
    std::string media_values = "\n  const mediaProxyToken = " + Json(media_proxy_token).dump()
        + ";\n  const movieImageBase = " + Json(media::movie_image_base()).dump() + ";";
    // The opening part of the script ends in the open quote of `const token = '`.
    std::string script(script_before_token);
    // The token, its closing quote, then the media constants. The `substr(2)` removes the "';"
    // that begins `script_after_token`, which is already written here.
    script.append(token).append("';").append(media_values).append(script_after_token.substr(2));
    // The name from `answer_messages` goes between the two quoted halves of
    // `Object.defineProperty(window, '…', {`.
    script.append(answer_messages::page_function).append(script_after_page_function);
    return script;
}

}
