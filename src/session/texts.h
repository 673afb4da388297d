/*
 * Builds the session client's failure texts for the user: fixed texts such as "Not connected", the
 * network, JSON parse and JSON encode errors each formed as a label followed by the given
 * description, and the download failures.
 */
#pragma once
// The session's texts: the session client's failures and "Not connected". None of
// them carry a request's URL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::session_text {

inline constexpr char const* not_connected = "Not connected";

// Kept as its own constant so callers can recognise a network failure by prefix; sign_in tests
// outcome.error().starts_with(network_error_prefix) before deciding on the HTTPS-unreachable
// reply.
inline constexpr std::string_view network_error_prefix = "Network error: ";
inline std::string network_error(std::string_view description) { return std::string(network_error_prefix) + std::string(description); }
inline std::string json_parse_error(std::string_view description) { return "JSON parse error: " + std::string(description); }
inline std::string json_encode_error(std::string_view description) { return "JSON encode: " + std::string(description); }

// A download's failures.
inline std::string download_status(std::string_view status) { return "The device answered " + std::string(status) + " instead of the file"; }
inline std::string download_not_started(std::string_view description) { return "The download could not start: " + std::string(description); }
inline std::string download_cut(std::string_view description) { return "The download stopped before its end: " + std::string(description); }
inline std::string download_refused(std::optional<std::int64_t> code)
{
    // With code 402 the text is "The device refused the download (error 402)"; a present 0 still
    // prints "(error 0)", and only an empty optional drops the parenthesis.
    return code ? "The device refused the download (error " + std::to_string(*code) + ")" : std::string("The device refused the download");
}

}
