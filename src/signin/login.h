#pragma once
// Signing in to a device and out again.
//
// `sign_in_session` signs one session in: it sends the login request and takes what
// the device grants into the session. `sign_in` is the whole of nas_login on top of
// it: it signs in on new sessions of its own, without the session lock, so that other
// commands keep working on the current session meanwhile, and takes the lock only to
// store the session that signed in and to point the media proxy at it. A failed
// sign-in changes nothing.

#include "base/result.h"
#include "command/app_state.h"
#include "session/synology_api.h"
#include "signin/records.h"
#include "signin/requests.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo::signin {

// Signs `session` in and, when the device accepts, takes over sid, synotoken and the
// session name from the reply. A refusal is answered as the device's envelope and
// changes nothing. Either way the sign-in's diagnostic line is written; a sign-in that
// got no reply writes none.
ErrorOr<Json> sign_in_session(SynologyApi& session, Credentials const& credentials,
    SessionKind const& kind = core_session());

// The reading half of a sign-in: takes over what an accepting `reply` of session
// `session_name` carries and writes the sign-in's diagnostic line.
void take_login_reply(SynologyApi& session, Json const& reply, std::string const& session_name);

struct ParsedAddress {
    std::string host;
    std::uint16_t port { 5001 };
    bool https { true };

    bool operator==(ParsedAddress const&) const = default;
};

// "nas.local", "http://nas.local", "https://nas.local:5443/": scheme (HTTPS unless
// "http://" is typed, in any letter case), host as typed, port (5001 / 5000 unless a
// valid one is given). Never fails.
ParsedAddress parse_address(std::string_view text);

// nas_login: the typed address (or QuickConnect ID) resolved, a sign-in (over HTTPS
// only unless http:// is typed), the device held to its certificate (the one given,
// else the one it presents now), the FileStation session when Core is denied, and the
// signed-in session stored.
LoginResponse sign_in(LoginRequest const& request, AppState& state);

// Model, DSM version, serial and host name from the device information reply; a
// refusal or a missing member leaves the response's member empty.
void read_device_information(LoginResponse& response, Json const& reply);

// Copies the stored session into the media proxy's slot, taking the session slot's
// lock first and the proxy session lock second.
void update_proxy_state(AppState& state);

// Empties the session slot and signs the session it held out (when it holds a
// session id), without waiting for a command still running on it.
void sign_out(AppState& state);

}
