#include "base/json_read.h"

#include <algorithm>

namespace tarvelo {

namespace {

// The library's tree builder, with a count of open objects and arrays in front of it.
class BoundedTreeBuilder {
public:
    explicit BoundedTreeBuilder(Json& root)
        : m_builder(root, false)
    {
    }

    bool null() { return m_builder.null(); }
    bool boolean(bool value) { return m_builder.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return m_builder.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return m_builder.number_unsigned(value); }
    bool number_float(Json::number_float_t value, Json::string_t const& text) { return m_builder.number_float(value, text); }
    bool string(Json::string_t& value) { return m_builder.string(value); }
    bool binary(Json::binary_t& value) { return m_builder.binary(value); }
    bool key(Json::string_t& value) { return m_builder.key(value); }

    bool start_object(std::size_t size) { return enter() && m_builder.start_object(size); }
    bool start_array(std::size_t size) { return enter() && m_builder.start_array(size); }
    bool end_object()
    {
        --m_depth;
        return m_builder.end_object();
    }
    bool end_array()
    {
        --m_depth;
        return m_builder.end_array();
    }

    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& failure)
    {
        m_failure = failure.what();
        return false;
    }

    std::string const& failure() const { return m_failure; }

private:
    bool enter()
    {
        if (++m_depth <= json_depth_limit)
            return true;
        m_failure = "nesting deeper than " + std::to_string(json_depth_limit) + " levels";
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_builder;
    std::size_t m_depth { 0 };
    std::string m_failure;
};

// Described as the library describes its own syntax errors, by line and column.
std::string zero_byte_failure(std::string_view text, std::size_t at)
{
    std::string_view const before = text.substr(0, at);
    std::size_t const line = 1 + static_cast<std::size_t>(std::ranges::count(before, '\n'));
    std::size_t const line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return "[json.exception.parse_error.101] parse error at line " + std::to_string(line) + ", column " + std::to_string(at - line_start + 1)
        + ": syntax error while parsing value - a zero byte outside a string";
}

}

ErrorOr<Json> read_json(std::string_view text)
{
    Json root;
    BoundedTreeBuilder builder(root);
    bool const complete = Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true, false);
    if (!complete || !builder.failure().empty())
        return std::unexpected(builder.failure().empty() ? std::string("invalid JSON") : builder.failure());
    // The library's reader takes a zero byte for the end of the input, so a value
    // followed by one ("123\0", "{}\0garbage") would be read as if the text ended
    // there. A zero byte inside a string has already failed above (control
    // characters must be escaped): one still present lies outside every string.
    if (auto zero = text.find('\0'); zero != std::string_view::npos)
        return std::unexpected(zero_byte_failure(text, zero));
    return root;
}

std::string without_quoted_input(std::string description)
{
    if (auto at = description.find("; last read:"); at != std::string::npos)
        description.erase(at);
    if (description.starts_with("[json.exception.")) {
        if (auto close = description.find("] "); close != std::string::npos)
            description.erase(0, close + 2);
    }
    return description;
}

Json const& member_or_null(Json const& object, std::string_view name)
{
    static Json const null;
    if (!object.is_object())
        return null;
    auto found = object.find(name);
    return found == object.end() ? null : *found;
}

}
