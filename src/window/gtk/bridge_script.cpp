#include "window/gtk/bridge.h"

#include "media/media_proxy.h"
#include "media/movie_search.h"

namespace tarvelo::gtk {

namespace {

// Placed at document start in the top-level frame of the program's own pages. Replies
// arrive as one text: "1" and the value's JSON, or "0" and the error text, so that a
// rejection is always the plain text whatever WebKit makes of errors.
constexpr std::string_view script_before_token = R"js((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.tarvelo;
  if (!handler || window.__TARVELO_INTERNALS__) return;
  const post = handler.postMessage.bind(handler);
  const token = ')js";

constexpr std::string_view script_after_token = R"js(';
  const textOf = (error) =>
    error !== null && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);

  function invoke(cmd, args) {
    let message;
    try {
      message = JSON.stringify([token, String(cmd), args === undefined || args === null ? {} : args]);
    } catch (error) {
      return Promise.reject(textOf(error));
    }
    return post(message).then(
      (reply) => {
        const text = String(reply);
        if (text[0] === '1') return JSON.parse(text.slice(1));
        throw text.slice(1);
      },
      (error) => { throw textOf(error); });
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
    std::string script(script_before_token);
    script.append(token).append("';").append(media_values).append(script_after_token.substr(2));
    return script;
}

}
