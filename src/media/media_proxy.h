#pragma once
// The loopback media proxy: "/thumb" and "/stream" on 127.0.0.1, relaying thumbnails
// and media files of the signed-in device to the page's picture and media elements.
//
// It reads its target (the device, its scheme and session id) from the proxy session
// slot on every request and never takes the session lock, so a long stream holds back
// no command. Every request must carry the process's proxy token (`token` in the
// query) and one Host header naming the proxy itself; anything else, whatever its path,
// is answered 403 before the device hears of it. Success replies allow only the app's
// own origin. What a request may cost before that check is bounded by the server's
// limits (`ProxyOptions::limits`).

#include "session/proxy_session.h"
#include "platform/fifo_mutex.h"
#include "platform/http_server.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarvelo::media {

using ProxyTarget = std::shared_ptr<Guarded<std::optional<ProxySession>>>;

// A new proxy token: 128 random bits as 32 hexadecimal digits; empty without secure
// randomness, when no request can match. Start-up makes the process's one
// (`AppState::proxy_token`); the window hands it to its pages, tarvelo-host writes
// it on standard error.
std::string new_proxy_token();

struct ProxyOptions {
    std::string token;          // required as the query key `token`
    std::string allowed_origin; // the one origin named in Access-Control-Allow-Origin
    http::ServerLimits limits {};
    // A thumbnail's whole device request; one not complete by then is "No thumbnail".
    std::chrono::milliseconds thumbnail_time { std::chrono::seconds(5) };
};

class MediaProxy {
public:
    MediaProxy(ProxyTarget target, ProxyOptions options);
    ~MediaProxy();

    // Binds 127.0.0.1 on a port the system picks and serves; answers the port.
    ErrorOr<std::uint16_t> start();
    std::uint16_t port() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

// The setup task's work: starts the process's one proxy with `token` and the app's origin, writes
// "[Tarvelo Pro] Media proxy started on http://localhost:{port}" to `start_line`, and
// answers the port. A proxy that cannot bind answers its error and serves nothing.
ErrorOr<std::uint16_t> start_process_proxy(ProxyTarget target, std::string token, std::ostream& start_line);

// The process proxy's port once it listens, 0 once it failed to start; waits up to
// `wait` while it is still starting, and answers nothing if it is starting still.
std::optional<std::uint16_t> process_proxy_port(std::chrono::milliseconds wait);

}
