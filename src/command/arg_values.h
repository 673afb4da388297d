#pragma once
// Reading one JSON value by its kind, with the bare reason of a rejection (the
// readers of command/args.h wrap it into the full text naming the key and command).
//
// Kinds are C++ types, each read by its `ValueReader<T>`: std::string (text), bool
// (flag), the integer types, std::vector<K> (list of K) and std::optional<K> (absent
// or null give no value). No value is ever converted between kinds. A family adds a
// kind of its own by specialising `ValueReader` in its own header:
//
//     template<> struct args::ValueReader<Rating> {
//         static constexpr std::string_view expected = "a rating";
//         static ErrorOr<Rating> read(Json const& value);
//     };

#include "base/result.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarvelo::args {

// The description of an offending value: null, boolean `true`, integer `5`,
// floating point `2.5`, string "text", sequence, map.
std::string describe_found(Json const& value);

std::string invalid_type(Json const& value, std::string_view expected);
std::string invalid_value(Json const& value, std::string_view expected);
std::string missing_key(std::string_view command, std::string_view key);
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);
std::string invalid_length(std::size_t length, std::string_view expected);

// "invalid args `{key}` for command `{command}`: {reason}"
std::string rejection(std::string_view key, std::string_view command, std::string_view reason);

template<typename T>
struct IsOptional : std::false_type { };
template<typename T>
struct IsOptional<std::optional<T>> : std::true_type { };
template<typename T>
inline constexpr bool is_optional = IsOptional<T>::value;

template<typename T>
struct IsVector : std::false_type { };
template<typename T>
struct IsVector<std::vector<T>> : std::true_type { };
template<typename T>
inline constexpr bool is_vector = IsVector<T>::value;

// The reader of one kind: `expected` names the kind in rejection texts ("expected
// {expected}"), `read` answers the value or the bare reason.
template<typename T, typename = void>
struct ValueReader {
    static_assert(sizeof(T) == 0, "not an argument kind: specialise args::ValueReader for it");
};

template<typename T>
ErrorOr<T> read_value(Json const& value)
{
    return ValueReader<T>::read(value);
}

template<typename T>
constexpr std::string_view expected_word()
{
    return ValueReader<T>::expected;
}

template<>
struct ValueReader<std::string> {
    static constexpr std::string_view expected = "a string";
    static ErrorOr<std::string> read(Json const& value)
    {
        if (!value.is_string())
            return std::unexpected(invalid_type(value, expected));
        return value.get<std::string>();
    }
};

template<>
struct ValueReader<bool> {
    static constexpr std::string_view expected = "a boolean";
    static ErrorOr<bool> read(Json const& value)
    {
        if (!value.is_boolean())
            return std::unexpected(invalid_type(value, expected));
        return value.get<bool>();
    }
};

template<typename T>
constexpr std::string_view integer_word()
{
    if constexpr (std::is_same_v<T, std::int64_t>)
        return "i64";
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return "u8";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return "u64";
    else
        static_assert(sizeof(T) == 0, "not an argument kind");
}

template<typename T>
struct ValueReader<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr std::string_view expected = integer_word<T>();
    static ErrorOr<T> read(Json const& value)
    {
        if (!value.is_number_integer()) // true for signed and unsigned JSON integers alike
            return std::unexpected(invalid_type(value, expected));
        bool in_range = false;
        if (value.is_number_unsigned())
            in_range = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        else {
            auto number = value.get<std::int64_t>();
            in_range = number >= static_cast<std::int64_t>(std::numeric_limits<T>::min())
                && (number < 0 || static_cast<std::uint64_t>(number) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()));
        }
        if (!in_range)
            return std::unexpected(invalid_value(value, expected));
        if (value.is_number_unsigned())
            return static_cast<T>(value.get<std::uint64_t>());
        return static_cast<T>(value.get<std::int64_t>());
    }
};

template<typename T>
struct ValueReader<std::optional<T>> {
    static constexpr std::string_view expected = ValueReader<T>::expected;
    static ErrorOr<std::optional<T>> read(Json const& value)
    {
        if (value.is_null())
            return std::optional<T> {};
        return std::optional<T> { TRY(read_value<T>(value)) };
    }
};

template<typename T>
struct ValueReader<std::vector<T>> {
    static constexpr std::string_view expected = "a sequence";
    static ErrorOr<std::vector<T>> read(Json const& value)
    {
        if (!value.is_array())
            return std::unexpected(invalid_type(value, expected));
        std::vector<T> list;
        list.reserve(value.size());
        for (auto const& element : value)
            list.push_back(TRY(read_value<T>(element)));
        return list;
    }
};

}
