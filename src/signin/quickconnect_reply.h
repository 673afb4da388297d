#pragma once
// How values are read from the QuickConnect services' replies. A member that is
// absent, null or of another JSON type counts as absent.

#include "base/result.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::quickconnect {

// The member at a path of object keys, or null when any step is missing.
Json const& member(Json const& value, std::initializer_list<std::string_view> path);

// A JSON string that is not empty (not trimmed: spaces count).
std::optional<std::string> text(Json const& value);
// A non-negative JSON integer, modulo 65536.
std::optional<std::uint16_t> port_number(Json const& value);
// A port number other than 0.
std::optional<std::uint16_t> positive_port_number(Json const& value);

// An entry is usable when its `errno` is the integer 0, absent or null.
bool is_usable(Json const& entry);

// Host texts come from outside; they go into URLs only when they cannot reshape one:
// no "/", "?", "#", "@", "\", white space or control characters, and not empty.
bool is_plain_host(std::string_view host);
// A text that is also a plain host.
std::optional<std::string> host_text(Json const& value);

// Parses a reply body without throwing; the error is the parser's description.
ErrorOr<Json> parse_body(std::string const& body);

}
