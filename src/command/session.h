#pragma once
// Taking the signed-in session for a command, and handing back a device's reply.
//
//     CommandResult file_list_shares(Call const& call)
//     {
//         auto session = TRY(open_session(call));       // the session lock, or "Not connected"
//         return envelope(session->send_for_answer(file_station::list_shares()));
//     }
//
// and a command that only sends one request and answers its reply is a relay:
//
//     CommandResult file_list_shares(Call const& call) { return relay(call, file_station::list_shares()); }

#include "base/result.h"
#include "command/args.h"
#include "command/app_state.h"
#include "command/command.h"
#include "session/synology_api.h"

namespace tarvelo {

// The command's turn on the signed-in session (the session lock, FIFO), held for as
// long as this lives; dereferences to that session's SynologyApi.
class OpenSession {
public:
    explicit OpenSession(SessionSlot::Lock lock)
        : m_lock(std::move(lock))
    {
    }

    SynologyApi const& operator*() const { return **m_lock; }
    SynologyApi const* operator->() const { return &**m_lock; }
    // Lets the lock go before the command ends (the session is not used after).
    void release() { m_lock.release(); }

private:
    SessionSlot::Lock m_lock;
};

// Takes the session lock; answers "Not connected" (with the lock already released)
// when no session is open.
ErrorOr<OpenSession> open_session(Call const& call);

// The device's envelope is the command's answer whatever its `success` (a refusal is
// a result, not an error); only a client failure text rejects the call.
CommandResult envelope(ErrorOr<Json> reply);
CommandResult envelope(ErrorOr<Value> reply);

// Sends one request under the session lock; the device's envelope is the answer.
CommandResult relay(Call const& call, DsmRequest const& request);

// A relay of the request built from the text argument `name`.
template<DsmRequest (*build)(std::string const&)>
CommandResult relay_with_name(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    return relay(call, build(name));
}

// A relay of the request built from the text argument `id`.
template<DsmRequest (*build)(std::string const&)>
CommandResult relay_with_id(Call const& call)
{
    auto id = TRY(args::text(call, "id"));
    return relay(call, build(id));
}

}
