#pragma once
// The session's texts: the session client's failures, "Not connected", and the
// sign-in diagnostic lines. None of them carry a request's URL, and no diagnostic
// line carries a password, session id, token or device token.

#include "base/diagnostics.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo::session_text {

inline constexpr char const* not_connected = "Not connected";

inline std::string network_error(std::string_view description) { return "Network error: " + std::string(description); }
inline std::string json_parse_error(std::string_view description) { return "JSON parse error: " + std::string(description); }
inline std::string json_encode_error(std::string_view description) { return "JSON encode: " + std::string(description); }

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
