#pragma once
// Text handling that discovery needs for what tools and devices print: Unicode white
// space, trimming and percent-decoding (bytes made into valid UTF-8: platform/utf8.h).

#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::discovery {

// Code points of the Unicode White_Space property (ASCII blanks, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_unicode_white_space(char32_t code_point);

// Cuts Unicode white space from both ends of valid UTF-8.
std::string_view trim_white_space(std::string_view text);

// "%" and two hexadecimal digits become that byte; any other "%" stays, and "+"
// stays "+". Nothing when the decoded bytes are not valid UTF-8.
std::optional<std::string> percent_decode(std::string_view text);

// One code point of valid UTF-8 starting at `offset`: the value and its length in bytes.
struct CodePoint {
    char32_t value { 0 };
    std::size_t length { 1 };
};
CodePoint code_point_at(std::string_view text, std::size_t offset);

}
