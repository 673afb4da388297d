#pragma once
// The DSM requests of signing in and out, as plain values (the sign-in request itself
// is the session client's, since it changes the session).

#include "session/request.h"

#include <string>

namespace tarvelo::signin_requests {

// Answers only to administrators: tells whether the signed-in account is one.
inline DsmRequest administrator_probe() { return entry_read("SYNO.Core.System.Utilization", "1", "get"); }

// Model, release, serial and host name, for the reply of nas_login.
inline DsmRequest device_information() { return entry_read("SYNO.DSM.Info", "2", "getinfo"); }

inline DsmRequest sign_out(std::string const& session_name)
{
    return DsmRequest { "auth.cgi", { { "api", "SYNO.API.Auth" }, { "version", "6" }, { "method", "logout" }, { "session", session_name } }, Effect::Writes };
}

}
