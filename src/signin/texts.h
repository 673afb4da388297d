#pragma once
// The texts of signing in: the refusal messages of nas_login and its diagnostic lines.
// No diagnostic line carries a password, session id, token or device token.

#include "base/diagnostics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::signin::texts {

inline std::string quickconnect_failed(std::string_view description)
{
    return "QuickConnect resolution failed: " + std::string(description);
}

// The `error` text of a refused sign-in, by the device's error code.
inline std::string sign_in_refusal(std::optional<std::int64_t> code)
{
    switch (code.value_or(0)) {
    case 400:
        return "No such account or incorrect password";
    case 401:
        return "Account is disabled";
    case 402:
        return "Permission denied";
    case 403:
    case 406:
        return "2FA_REQUIRED";
    case 404:
        return "2-step verification failed";
    case 407:
        return "Max login attempts reached \u2014 try later";
    case 408:
        return "IP blocked \u2014 too many failed attempts";
    default:
        return "Login failed";
    }
}

// A device whose certificate is not the one trusted for it: nothing was sent.
inline std::string certificate_changed(std::string_view pinned, std::string_view presented)
{
    return "The device's certificate has changed: it presented " + std::string(presented) + ", but the certificate trusted for it is "
        + std::string(pinned) + ". Nothing was sent to it. Trust the new certificate only if you know why it changed.";
}

// No scheme typed and HTTPS not reachable: plain HTTP only when the user types it.
inline std::string https_unreachable(std::string_view host, std::uint16_t port, std::string_view description)
{
    return "Could not reach " + std::string(host) + ":" + std::to_string(port) + " over HTTPS (" + std::string(description)
        + "). To sign in over plain HTTP, which sends the password unencrypted, type http:// before the address.";
}

// QuickConnect found the device over plain HTTP alone: it is the user's to choose.
inline std::string quickconnect_plain_http(std::string_view host, std::uint16_t port)
{
    auto address = std::string(host) + ":" + std::to_string(port);
    return "QuickConnect reached the device at " + address
        + " over plain HTTP only. To sign in over plain HTTP, which sends the password unencrypted, type http://" + address
        + " as the address.";
}

inline std::string file_station_fallback_line()
{
    return std::string(diagnostic_prefix) + "Core session denied (402), trying FileStation fallback...";
}

// What a successful sign-in reply carried; the line says whether, never what.
enum class Received {
    No,
    Yes,
};

inline std::string sign_in_succeeded_line(std::string_view session, Received device_token, Received synotoken)
{
    return std::string(diagnostic_prefix) + "Login success (session=" + std::string(session)
        + "), device_token=" + (device_token == Received::Yes ? "true" : "false")
        + ", syno_token=" + (synotoken == Received::Yes ? "true" : "false");
}

inline std::string sign_in_failed_line(std::string_view session, std::int64_t code, std::string_view error_json)
{
    return std::string(diagnostic_prefix) + "Login failed (session=" + std::string(session) + "), code="
        + std::to_string(code) + ", error=" + std::string(error_json);
}

}
