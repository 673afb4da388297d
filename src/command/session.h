#pragma once
// Taking the signed-in session for a command, and handing back a device's reply.
//
//     CommandResult file_list_shares(Call const& call)
//     {
//         auto session = TRY(open_session(call));       // the session lock, or "Not connected"
//         return envelope(session->get(file_station::list_shares()));
//     }

#include "base/result.h"
#include "command/app_state.h"
#include "command/command.h"
#include "session/synology_api.h"

namespace tarvelo {

// The session lock (FIFO) held for as long as this lives; dereferences to the
// signed-in SynologyApi.
class OpenSession {
public:
    explicit OpenSession(Guarded<std::optional<SynologyApi>>::Lock lock)
        : m_lock(std::move(lock))
    {
    }

    SynologyApi& operator*() const { return **m_lock; }
    SynologyApi* operator->() const { return &**m_lock; }
    // Lets the lock go before the command ends (the session is not used after).
    void release() { m_lock.release(); }

private:
    Guarded<std::optional<SynologyApi>>::Lock m_lock;
};

// Takes the session lock; answers "Not connected" (with the lock already released)
// when no session is open.
ErrorOr<OpenSession> open_session(Call const& call);

// The device's envelope is the command's answer whatever its `success` (a refusal is
// a result, not an error); only a client failure text rejects the call.
CommandResult envelope(ErrorOr<Json> reply);

}
