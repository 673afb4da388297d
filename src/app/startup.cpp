#include "app/startup.h"

#include "platform/worker_pool.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace tarvelo {

namespace {

using ProxySessionSlot = std::shared_ptr<Guarded<std::optional<ProxySession>>>;
using ProxyPortSlot = std::shared_ptr<Guarded<std::uint16_t>>;

// The setup task gets only the two slots the media proxy needs: the proxy reads
// `proxy_session` on every request, and its port is published in `proxy_port`.
void run_setup_task(ProxySessionSlot proxy_session, ProxyPortSlot proxy_port)
{
    // Media proxy start goes here: bind 127.0.0.1:0, print its start line, serve
    // detached on the pool with `proxy_session`, then `*proxy_port->lock() = port`.
    // A proxy that cannot start ends only this task and leaves the port at 0.
    (void)proxy_session;
    (void)proxy_port;
}

}

void start_background_services(AppState& state)
{
    WorkerPool::shared().spawn([proxy_session = state.proxy_session, proxy_port = state.proxy_port]() mutable {
        run_setup_task(std::move(proxy_session), std::move(proxy_port));
    });
}

}
