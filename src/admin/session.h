#pragma once
// The frame every administration command shares: the session lock, "Not connected",
// and the device's reply as the command's answer.

#include "admin/request.h"
#include "connection/errors.h"
#include "shell/app_state.h"

namespace tarvelo::admin {

using Session = Guarded<std::optional<SynologyApi>>::Lock;

// The session lock, or "Not connected" (the lock already released) without a session.
inline ErrorOr<Session> open_session(AppState& state)
{
    auto session = state.api->lock();
    if (!*session)
        return std::unexpected(std::string(connection_text::not_connected));
    return session;
}

// The device's reply resolves the call whatever its `success`; a client error text rejects it.
inline CommandResult envelope(ErrorOr<Json> outcome)
{
    if (!outcome)
        return std::unexpected(std::move(outcome.error()));
    return Value(std::move(*outcome));
}

// One request under the session lock, its reply as the answer.
inline CommandResult pass_through(AppState& state, Request const& call)
{
    auto session = TRY(open_session(state));
    return envelope(send(**session, call));
}

}
