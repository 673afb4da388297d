#pragma once
// UTF-8 decoding by the well-formed byte sequences of Unicode (no surrogates, no
// overlong forms, nothing above U+10FFFF).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::utf8 {

// Decodes the code point that starts at `offset` and moves `offset` past it. On a
// malformed sequence it answers nothing and moves past the longest well-formed prefix
// (at least one byte), so that a loop always makes progress.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& offset);

struct Malformation {
    std::size_t valid_up_to { 0 };
    // Bytes of the bad sequence; none when the text ends inside a sequence.
    std::optional<std::size_t> length;
};

std::optional<Malformation> find_malformation(std::string_view text);
bool is_valid(std::string_view text);

// The bytes as UTF-8, each malformed sequence (the stretch `next_code_point` moves
// past) replaced by one U+FFFD.
std::string decode_lossy(std::string_view bytes);

// "invalid utf-8 sequence of {n} bytes from index {i}" or
// "incomplete utf-8 byte sequence from index {i}".
std::string describe(Malformation const&);

// Code points of the Unicode White_Space property (ASCII blanks, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t code_point);

// Cuts Unicode white space (encoded as UTF-8) from both ends; other bytes, well-formed
// or not, stay.
std::string_view trim_white_space(std::string_view text);

}
