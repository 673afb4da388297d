#include "app/startup.h"

#include "base/diagnostics.h"
#include "media/media_proxy.h"
#include "platform/allocator.h"
#include "platform/worker_pool.h"

#include <iostream>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace tarvelo {

namespace {

using ProxySessionSlot = std::shared_ptr<Guarded<std::optional<ProxySession>>>;
using ProxyPortSlot = std::shared_ptr<Guarded<std::uint16_t>>;

// The setup task gets only what the media proxy needs: the proxy reads
// `proxy_session` on every request, and its port is published in `proxy_port`.
void run_setup_task(ProxySessionSlot proxy_session, ProxyPortSlot const& proxy_port, std::string token)
{
    auto port = media::start_process_proxy(std::move(proxy_session), std::move(token), std::cout);
    if (!port) {
        // The rest of the program runs on; the port stays 0.
        write_prefixed_diagnostic("Media proxy could not start: " + port.error());
        return;
    }
    *proxy_port->lock() = *port;
}

}

AppState new_app_state()
{
    // First, before the process starts its threads: each one that found the heaps
    // busy would otherwise make one more.
    bound_heap_arenas();
    AppState state;
    state.proxy_token = media::new_proxy_token();
    return state;
}

void start_background_services(AppState& state)
{
    keep_large_blocks_for_reuse();
    WorkerPool::shared().spawn([proxy_session = state.proxy_session, proxy_port = state.proxy_port, token = state.proxy_token]() mutable {
        run_setup_task(std::move(proxy_session), proxy_port, std::move(token));
    });
}

}
