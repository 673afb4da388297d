#include "window/gtk/bridge.h"

#include "media/media_proxy.h"
#include "media/movie_search.h"
#include "window/answer_script.h"
#include "window/texts.h"

namespace tarvelo::gtk {

namespace {

// Placed at document start in the top-level frame of the program's own pages. Each
// call carries its id. Replies arrive as one text: "1" and the value's JSON, or "0"
// and the error text, so that a rejection is always the plain text whatever WebKit
// makes of errors; or "2" when a large value came before the reply, as a script that
// handed [id, value] to the page's resolver (see window/answer_script.h).
constexpr std::string_view script_before_token = R"js((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.tarvelo;
  if (!handler || window.__TARVELO_INTERNALS__) return;
  const post = handler.postMessage.bind(handler);
  const token = ')js";

constexpr std::string_view script_after_token = R"js(';
  // Calls that may still get their value by script.
  const waiting = new Map();
  let lastCall = 0;
  Object.defineProperty(window, answersName, {
    value: Object.freeze(Object.assign(Object.create(null), {
      r(pair) {
        const settle = Array.isArray(pair) && pair.length === 2 ? waiting.get(pair[0]) : undefined;
        if (settle) settle(pair[1]);
      },
    })),
    enumerable: false,
    writable: false,
    configurable: false,
  });

  const textOf = (error) =>
    error !== null && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);

  function invoke(cmd, args) {
    let message;
    const id = ++lastCall;
    try {
      message = JSON.stringify([token, String(cmd), args === undefined || args === null ? {} : args, id]);
    } catch (error) {
      return Promise.reject(textOf(error));
    }
    let byScript = false;
    const delivered = new Promise((resolve) => waiting.set(id, (value) => {
      byScript = true;
      waiting.delete(id);
      resolve(value);
    }));
    const replied = post(message).then(
      (reply) => {
        waiting.delete(id);
        const text = String(reply);
        if (text[0] === '1') return JSON.parse(text.slice(1));
        if (text[0] === '2') {
          if (byScript) return delivered;
          throw endedBefore + String(cmd) + endedAfter;
        }
        throw text.slice(1);
      },
      (error) => {
        waiting.delete(id);
        throw textOf(error);
      });
    return Promise.race([delivered, replied]);
  }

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

std::string bridge_script(std::string_view token)
{
    // The media proxy's token and the movie pictures' address travel beside the
    // bridge token; both are plain texts that JSON quotes safely.
    std::string media_values = "\n  const mediaProxyToken = " + Json(media::proxy_token()).dump()
        + ";\n  const movieImageBase = " + Json(media::movie_image_base()).dump() + ";";
    // The resolver's name, and the text of a call whose answer never came, around its name.
    auto const ended = shell_texts::ended_without_answer("\x01");
    auto const name_at = ended.find('\x01');
    std::string answer_values = "\n  const answersName = " + Json(answer_resolver_name(token)).dump()
        + ";\n  const endedBefore = " + Json(ended.substr(0, name_at)).dump()
        + ";\n  const endedAfter = " + Json(ended.substr(name_at + 1)).dump() + ";";
    std::string script(script_before_token);
    script.append(token).append("';").append(media_values).append(answer_values).append(script_after_token.substr(2));
    return script;
}

}
