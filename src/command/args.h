#pragma once
// Readers of a command's arguments.
//
// Every reader takes the call and (for top-level arguments) the key, and answers the
// value or the full rejection text "invalid args `{key}` for command `{command}`:
// {reason}", naming the command that was called. The bare reasons and the per-kind
// value readers are in command/arg_values.h; request records are read by the engine
// of command/record.h.

#include "base/result.h"
#include "command/arg_values.h"
#include "command/command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::args {

// An argument object that is not a JSON object holds no keys.
Json const* find_key(Json const& arguments, std::string_view key);

// The value under `key` of an argument object, of any kind that command/arg_values.h
// can read, with texts naming `command`. Commands use the readers below, which take
// the name from their call; this is for callers outside the command table (the
// window's own commands).
template<typename T>
ErrorOr<T> read_key(Json const& arguments, std::string_view command, std::string_view key)
{
    Json const* found = find_key(arguments, key);
    if (!found) {
        if constexpr (is_optional<T>)
            return T {};
        else
            return std::unexpected(rejection(key, command, missing_key(command, key)));
    }
    auto read = read_value<T>(*found);
    if (!read)
        return std::unexpected(rejection(key, command, read.error()));
    return read;
}

template<typename T>
ErrorOr<T> value(Call const& call, std::string_view key)
{
    return read_key<T>(call.args, call.name, key);
}

inline ErrorOr<std::string> text(Call const& call, std::string_view key) { return value<std::string>(call, key); }
inline ErrorOr<std::optional<std::string>> optional_text(Call const& call, std::string_view key) { return value<std::optional<std::string>>(call, key); }
inline ErrorOr<bool> flag(Call const& call, std::string_view key) { return value<bool>(call, key); }
inline ErrorOr<std::optional<bool>> optional_flag(Call const& call, std::string_view key) { return value<std::optional<bool>>(call, key); }
inline ErrorOr<std::optional<std::uint32_t>> optional_count(Call const& call, std::string_view key) { return value<std::optional<std::uint32_t>>(call, key); }
inline ErrorOr<std::int64_t> integer(Call const& call, std::string_view key) { return value<std::int64_t>(call, key); }
inline ErrorOr<std::uint64_t> size(Call const& call, std::string_view key) { return value<std::uint64_t>(call, key); }
inline ErrorOr<std::vector<std::string>> text_list(Call const& call, std::string_view key) { return value<std::vector<std::string>>(call, key); }

}
