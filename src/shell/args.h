#pragma once
// Readers of a command's arguments and writers of the typed reply records.
//
// Every reader takes the call's argument object, the command's name and (for
// top-level arguments) the key, and answers the value or the full rejection text
// "invalid args `{key}` for command `{command}`: {reason}".
// The bare reasons and the per-kind value readers are in shell/args_values.h; the
// record readers are one engine over a field table per record (args_records.cpp).

#include "shell/records.h"
#include "shell/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::args {

ErrorOr<std::string> text(Json const& args, std::string_view command, std::string_view key);
ErrorOr<std::optional<std::string>> optional_text(Json const& args, std::string_view command, std::string_view key);
ErrorOr<bool> flag(Json const& args, std::string_view command, std::string_view key);
ErrorOr<std::optional<bool>> optional_flag(Json const& args, std::string_view command, std::string_view key);
ErrorOr<std::optional<std::uint32_t>> optional_count(Json const& args, std::string_view command, std::string_view key);
ErrorOr<std::int64_t> integer(Json const& args, std::string_view command, std::string_view key);
ErrorOr<std::uint64_t> size(Json const& args, std::string_view command, std::string_view key);
ErrorOr<std::vector<std::string>> text_list(Json const& args, std::string_view command, std::string_view key);

// Reads the record under the key `request`. Instantiated for the fifteen request
// records of shell/records.h.
template<typename Record>
ErrorOr<Record> record(Json const& args, std::string_view command);

}

namespace tarvelo {

std::string write_login_response(LoginResponse const&);
std::string write_discovery_response(DiscoveryResponse const&);

}
