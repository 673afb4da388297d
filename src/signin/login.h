#pragma once
// Signing in to a device and out again: the commands nas_login and nas_logout.
//
// nas_login signs in on new sessions of its own, without the session lock, so that
// other commands keep working on the current session meanwhile; it takes the lock
// only to store the session that signed in and to point the media proxy at it. A
// failed sign-in changes nothing.

#include "base/result.h"
#include "command/app_state.h"
#include "command/command.h"
#include "signin/records.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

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

LoginResponse sign_in(LoginRequest const& request, AppState& state);

// Model, DSM version, serial and host name from the device information reply; a
// refusal or a missing member leaves the response's member empty.
void read_device_information(LoginResponse& response, Json const& reply);

// Copies the stored session into the media proxy's slot, taking the session lock
// first and the proxy session lock second.
void update_proxy_state(AppState& state);

// Signs the current session out (when it holds a session id) and drops it.
void sign_out(AppState& state);

// The command bodies.
CommandResult nas_login(Call const& call);
CommandResult nas_logout(Call const& call);

}
