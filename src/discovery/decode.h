#pragma once
// Decoding what tools and devices print: code points and percent-decoding (white
// space and trimming: base/utf8.h).

#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::discovery {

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
