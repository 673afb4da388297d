#pragma once
// The DSM requests of signing in and out, as plain values.

#include "session/request.h"

#include <optional>
#include <string>

namespace tarvelo::signin {

// The device name under which a remembered-device token is registered.
inline constexpr char const* device_name_for_tokens = "Tarvelo Pro Desktop";

// What a sign-in presents. An empty one-time code or device token counts as absent.
struct Credentials {
    std::string account;
    std::string password;
    std::optional<std::string> otp_code;
    std::optional<std::string> device_token;
};

// The session a sign-in asks for, with the version of SYNO.API.Auth it speaks.
struct SessionKind {
    std::string name;
    std::string version;
};
inline SessionKind core_session() { return { "Core", "7" }; }
inline SessionKind file_station_session() { return { "FileStation", "3" }; }

// SYNO.API.Auth login on auth.cgi, posted: the password travels in the form body,
// never in the URL (a URL ends up in the device's access logs and in proxies' logs).
// "Core" and "DSM" sessions ask for an anti-forgery token; a one-time code asks the
// device to remember this device, and a device token names it.
DsmRequest login(Credentials const& credentials, SessionKind const& session);

// SYNO.API.Auth logout of the named session.
DsmRequest logout(std::string const& session_name);

// Answers only to administrators: tells whether the signed-in account is one.
DsmRequest administrator_probe();

// Model, release, serial and host name, for the reply of nas_login.
DsmRequest device_information();

}
