/*
 * Takes the session lock for a command and sends a single request under it.
 */
#include "command/session.h"

#include "session/texts.h"

namespace tarvelo {

ErrorOr<OpenSession> open_session(Call const& call)
{
    auto lock = call.state.session->lock();
    // Returning here destroys the lock, so a caller never holds the session while it is
    // disconnected.
    if (!*lock)
        return std::unexpected(std::string(session_text::not_connected));
    return OpenSession(std::move(lock));
}

CommandResult relay(Call const& call, DsmRequest const& request)
{
    // The OpenSession holds the lock until relay returns, so the send runs inside the caller's
    // turn on the session.
    auto session = TRY(open_session(call));
    return session->send_for_answer(request);
}

}
