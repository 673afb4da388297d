#pragma once
// The application's one piece of shared state: three slots, each behind its own
// FIFO lock. Copying AppState copies the handles, never the values.
//
// Lock order: where both are held, `session` (the session lock) is taken before
// `proxy_session`.

#include "platform/fifo_mutex.h"
#include "session/proxy_session.h"
#include "session/synology_api.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tarvelo {

struct AppState {
    std::shared_ptr<Guarded<std::optional<SynologyApi>>> session = std::make_shared<Guarded<std::optional<SynologyApi>>>();
    std::shared_ptr<Guarded<std::uint16_t>> proxy_port = std::make_shared<Guarded<std::uint16_t>>(0);
    std::shared_ptr<Guarded<std::optional<ProxySession>>> proxy_session = std::make_shared<Guarded<std::optional<ProxySession>>>();
};

}
