#pragma once
// The request records: one engine that reads a record from the argument `request`
// by the record's table of fields.
//
// A family declares its record and its table in its own header:
//
//     struct FileRenameRequest {
//         std::string path;
//         std::string name;
//     };
//
//     template<>
//     struct args::RecordFields<FileRenameRequest> {
//         static constexpr std::string_view name = "FileRenameRequest";
//         static constexpr auto fields = std::tuple {
//             args::field("path", &FileRenameRequest::path),
//             args::field("name", &FileRenameRequest::name),
//         };
//     };
//
// and a command reads it with `TRY(args::record<FileRenameRequest>(call))`. A
// member's type is its field's kind (any kind with an `args::ValueReader`, see
// command/arg_values.h); std::optional members are the optional fields. A record
// comes as an object of its fields, or as an array of them in the table's order.

#include "base/result.h"
#include "command/arg_values.h"
#include "command/command.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace tarvelo::args {

template<typename Record, typename Type>
struct Field {
    using Kind = Type;
    std::string_view name;
    Type Record::* member;
};

template<typename Record, typename Type>
constexpr Field<Record, Type> field(std::string_view name, Type Record::* member)
{
    return { name, member };
}

// Specialised by each family for each of its records: `name` (as in "expected struct
// {name}") and `fields` (a std::tuple of `field(...)`, in declaration order).
template<typename Record>
struct RecordFields;

namespace detail {

template<typename Record>
inline constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(RecordFields<Record>::fields)>>;

// Reads `value` by the kind of field `Index` into the record; the error is the bare reason.
template<typename Record, std::size_t Index>
ErrorOr<void> read_field(Record& record, Json const& value)
{
    auto const& field = std::get<Index>(RecordFields<Record>::fields);
    using Kind = typename std::remove_cvref_t<decltype(field)>::Kind;
    record.*(field.member) = TRY(read_value<Kind>(value));
    return {};
}

template<typename Record, std::size_t... Index>
constexpr std::array<std::string_view, sizeof...(Index)> field_names(std::index_sequence<Index...>)
{
    return { std::get<Index>(RecordFields<Record>::fields).name... };
}

template<typename Record, std::size_t... Index>
constexpr std::array<bool, sizeof...(Index)> field_optionality(std::index_sequence<Index...>)
{
    return { is_optional<typename std::remove_cvref_t<decltype(std::get<Index>(RecordFields<Record>::fields))>::Kind>... };
}

// Reads field `index` (known only at run time) by its kind.
template<typename Record, std::size_t... Index>
ErrorOr<void> read_field_at(Record& record, std::size_t index, Json const& value, std::index_sequence<Index...>)
{
    ErrorOr<void> outcome;
    ((index == Index ? (outcome = read_field<Record, Index>(record, value), true) : false) || ...);
    return outcome;
}

template<typename Record>
ErrorOr<void> read_field_at(Record& record, std::size_t index, Json const& value)
{
    return read_field_at(record, index, value, std::make_index_sequence<field_count<Record>>());
}

template<typename Record>
ErrorOr<Record> read_object_form(Json const& object)
{
    constexpr auto count = field_count<Record>;
    constexpr auto names = field_names<Record>(std::make_index_sequence<count>());
    constexpr auto optional = field_optionality<Record>(std::make_index_sequence<count>());
    Record record {};
    std::array<bool, count> seen {};
    // nlohmann::json objects keep their members in ascending byte order of the keys.
    for (auto const& [key, value] : object.items()) {
        std::size_t index = 0;
        while (index < count && names[index] != key)
            ++index;
        if (index == count)
            continue;
        if (seen[index])
            return std::unexpected(duplicate_field(names[index]));
        if (auto read = read_field_at(record, index, value); !read)
            return std::unexpected(read.error());
        seen[index] = true;
    }
    for (std::size_t index = 0; index < count; ++index) {
        if (!seen[index] && !optional[index])
            return std::unexpected(missing_field(names[index]));
    }
    return record;
}

template<typename Record>
ErrorOr<Record> read_array_form(Json const& array)
{
    constexpr auto count = field_count<Record>;
    Record record {};
    for (std::size_t index = 0; index < count; ++index) {
        if (index >= array.size()) {
            auto expected = "struct " + std::string(RecordFields<Record>::name) + " with " + std::to_string(count)
                + (count == 1 ? " element" : " elements");
            return std::unexpected(invalid_length(array.size(), expected));
        }
        if (auto read = read_field_at(record, index, array[index]); !read)
            return std::unexpected(read.error());
    }
    if (array.size() > count)
        return std::unexpected(invalid_length(array.size(), "fewer elements in array"));
    return record;
}

}

// A record is itself a kind, so a record may hold records and lists of them.
template<typename Record>
    requires requires { RecordFields<Record>::fields; }
struct ValueReader<Record> {
    static ErrorOr<Record> read(Json const& value)
    {
        if (value.is_object())
            return detail::read_object_form<Record>(value);
        if (value.is_array())
            return detail::read_array_form<Record>(value);
        return std::unexpected(invalid_type(value, "struct " + std::string(RecordFields<Record>::name)));
    }
};

// Reads the record under the key `request` of the call's arguments.
template<typename Record>
ErrorOr<Record> record(Call const& call)
{
    constexpr std::string_view key = "request";
    if (!call.args.is_object() || !call.args.contains(key))
        return std::unexpected(rejection(key, call.name, missing_key(call.name, key)));
    auto read = read_value<Record>(call.args.at(key));
    if (!read)
        return std::unexpected(rejection(key, call.name, read.error()));
    return read;
}

}
