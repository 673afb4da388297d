/*
 * Gathers the messages of QuickConnect resolution as fixed texts or small builders that prefix a
 * cause, so each failure path answers a message of its own.
 */
#pragma once
// Every error text of QuickConnect resolution. The tunnel and probe texts never
// reach the user: a failing tunnel request or probe only adds no endpoint.

#include <string>
#include <string_view>

namespace tarvelo::quickconnect::texts {

inline std::string request_failed(std::string_view error) { return "QuickConnect request failed: " + std::string(error); }
inline std::string parse_error(std::string_view error) { return "QuickConnect parse error: " + std::string(error); }
inline std::string service_error(std::string_view errinfo) { return "QuickConnect error: " + std::string(errinfo); }
// The two fallbacks differ: choose_server_info uses this one for an array reply without a string
// errinfo and the next for such an object reply.
inline constexpr std::string_view unknown_error_of_array = "unknown error";
inline constexpr std::string_view unknown_error_of_object = "unknown";
inline constexpr std::string_view all_regions_failed = "QuickConnect: all regional servers failed";
inline constexpr std::string_view no_endpoints = "QuickConnect: no endpoints found";
inline constexpr std::string_view none_reachable = "QuickConnect: none of the resolved endpoints are reachable";

inline std::string tunnel_request_failed(std::string_view error) { return "Tunnel request failed: " + std::string(error); }
inline std::string tunnel_parse_error(std::string_view error) { return "Tunnel parse error: " + std::string(error); }
inline constexpr std::string_view no_tunnel = "No relay tunnel available";

// The probe's failure when a reply lacks either "success" or "SYNO.API.Auth".
inline constexpr std::string_view not_dsm = "Not DSM";

}
