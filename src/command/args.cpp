/*
 * Builds the error texts that the argument readers return. describe_found names the kind of a JSON
 * value, and for scalars its value as well. The other functions place that description, a key, a
 * field or a command name into fixed sentences, and rejection wraps a bare reason with the key and
 * the command. find_key looks up a key, but only in a JSON object.
 */
#include "command/args.h"

#include "base/diagnostics.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tarvelo::args {

namespace {

std::string describe_float(double number)
{
    // Shortest text that reads back as the same double; a whole value keeps a ".0"
    // so that it still reads as a floating point number.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    // If to_chars fails, the text is left empty rather than holding unwritten buffer bytes.
    std::string text(buffer, error == std::errc() ? end : buffer);
    // Example: 3.0 prints as "3" and becomes "3.0", while 1e+20 already holds an 'e' and is kept.
    // The finiteness check keeps "inf" and "nan" from turning into "inf.0".
    if (std::isfinite(number) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

}

std::string describe_found(Json const& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // Signed and unsigned integers are read separately, so an unsigned value above the int64 range
    // still prints its true digits.
    case Json::value_t::number_integer:
        return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
        return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
        return "floating point `" + describe_float(value.get<double>()) + "`";
    // Only strings show their content, through quoted_text. Sequences, maps and byte arrays are
    // named without their contents.
    case Json::value_t::string:
        return "string " + quoted_text(value.get_ref<std::string const&>());
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    case Json::value_t::binary:
        return "byte array";
    case Json::value_t::discarded:
        break;
    }
    // A discarded value and any kind not listed above are both described as "unit value".
    return "unit value";
}

std::string invalid_type(Json const& value, std::string_view expected)
{
    return "invalid type: " + describe_found(value) + ", expected " + std::string(expected);
}

std::string invalid_value(Json const& value, std::string_view expected)
{
    return "invalid value: " + describe_found(value) + ", expected " + std::string(expected);
}

std::string missing_key(std::string_view command, std::string_view key)
{
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string missing_field(std::string_view field)
{
    return "missing field `" + std::string(field) + "`";
}

std::string duplicate_field(std::string_view field)
{
    return "duplicate field `" + std::string(field) + "`";
}

std::string invalid_length(std::size_t length, std::string_view expected)
{
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string rejection(std::string_view key, std::string_view command, std::string_view reason)
{
    // Example: rejection("path", "rename", "missing field `name`") gives "invalid args `path` for
    // command `rename`: missing field `name`".
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

Json const* find_key(Json const& arguments, std::string_view key)
{
    // An array, null or scalar argument holds no keys, so every key reads as absent.
    if (!arguments.is_object())
        return nullptr;
    auto found = arguments.find(key);
    // The pointer points into `arguments` and is valid only as long as that value lives unchanged.
    return found == arguments.end() ? nullptr : &*found;
}

}
