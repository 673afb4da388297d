/*
 * Detects Unicode white space, trims UTF-8 text one code point at a time, and percent-decodes text
 * only when the result is valid UTF-8.
 */
#include "discovery/text.h"

#include "base/url.h"
#include "base/utf8.h"

#include <cstdint>

namespace tarvelo::discovery {

CodePoint code_point_at(std::string_view text, std::size_t offset)
{
    std::size_t next = offset;
    if (auto value = utf8::next_code_point(text, next))
        return { *value, next - offset };
    // A byte that does not start valid UTF-8 counts as one code point with the byte's own value,
    // so the loops below always advance.
    return { static_cast<std::uint8_t>(text[offset]), 1 };
}

bool is_unicode_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto const point = code_point_at(text, begin);
        if (!is_unicode_white_space(point.value))
            break;
        begin += point.length;
    }
    // From the end: find the last code point that is not white space by walking
    // forward, since UTF-8 is only cheap to read in that direction.
    std::size_t end = begin;
    for (std::size_t offset = begin; offset < text.size();) {
        auto const point = code_point_at(text, offset);
        offset += point.length;
        if (!is_unicode_white_space(point.value))
            end = offset;
    }
    return text.substr(begin, end - begin);
}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string decoded = url::percent_decode(text, url::PlusSign::Literal);
    if (!utf8::is_valid(decoded))
        return std::nullopt;
    return decoded;
}

}
