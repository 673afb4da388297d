#pragma once
// The session's texts: the session client's failures and "Not connected". None of
// them carry a request's URL.

#include <string>
#include <string_view>

namespace tarvelo::session_text {

inline constexpr char const* not_connected = "Not connected";

inline constexpr std::string_view network_error_prefix = "Network error: ";
inline std::string network_error(std::string_view description) { return std::string(network_error_prefix) + std::string(description); }
inline std::string json_parse_error(std::string_view description) { return "JSON parse error: " + std::string(description); }
inline std::string json_encode_error(std::string_view description) { return "JSON encode: " + std::string(description); }

}
