/*
 * Converts bytes to and from standard Base64. Encoding turns each three bytes into four six-bit
 * symbols and pads a short tail. Decoding first checks every symbol, the padding and the last
 * symbol's spare bits, and only then collects bits into bytes, so an error never comes with a
 * partial result.
 */
#include "base/base64.h"

#include <array>
#include <cstdint>

namespace tarvelo::base64 {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char padding = '=';
constexpr std::uint8_t not_a_symbol = 0xff;

// Maps each alphabet character to its six-bit value 0..63, and every other byte, '=' included, to
// `not_a_symbol`.
constexpr std::array<std::uint8_t, 256> make_decode_table()
{
    std::array<std::uint8_t, 256> table {};
    table.fill(not_a_symbol);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr auto decode_table = make_decode_table();

std::string invalid_symbol(std::size_t offset, unsigned char byte)
{
    return "Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

}

std::string encode(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        // For "Man" the group is 0x4D616E, whose six-bit fields 19, 22, 5 and 46 give "TWFu".
        std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += alphabet[group >> 6 & 63];
        text += alphabet[group & 63];
    }
    // One byte left fills two symbols, the second with four zero bits, so "M" gives "TQ=="; two
    // bytes fill three symbols, so "Ma" gives "TWE=".
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        std::uint32_t group = byte(i) << 16;
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += "==";
    } else if (rest == 2) {
        std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8;
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += alphabet[group >> 6 & 63];
        text += padding;
    }
    return text;
}

ErrorOr<std::string> decode(std::string_view text)
{
    // First pass: every byte must be a symbol, or padding that only padding follows.
    // Padding may stand only in the third and fourth place of a group of four.
    std::size_t symbol_count = text.size();
    bool padding_seen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte == padding) {
            if (!padding_seen) {
                // Padding in the first or second place of a group is refused: "A===" fails at
                // offset 1.
                if (i % 4 < 2)
                    return std::unexpected(invalid_symbol(i, byte));
                padding_seen = true;
                symbol_count = i;
            }
            continue;
        }
        if (padding_seen)
            return std::unexpected(invalid_symbol(symbol_count, padding));
        if (decode_table[byte] == not_a_symbol)
            return std::unexpected(invalid_symbol(i, byte));
    }

    std::size_t padding_count = text.size() - symbol_count;
    std::size_t last_group = symbol_count % 4;
    if (last_group == 1)
        return std::unexpected("Invalid input length: " + std::to_string(symbol_count));
    // Unpadded input must still come in whole groups: "TQ" and "TQ=" fail here, while "TWFuT"
    // fails above as a length error.
    if (padding_count > 2 || (symbol_count + padding_count) % 4 != 0)
        return std::unexpected(std::string("Invalid padding"));

    if (last_group != 0) {
        // Two symbols carry one byte (4 spare bits), three carry two (2 spare bits).
        std::size_t last = symbol_count - 1;
        auto byte = static_cast<unsigned char>(text[last]);
        std::uint8_t spare_mask = last_group == 2 ? 0x0f : 0x03;
        // "TQ==" passes because Q is 16 and 16 & 0x0f is 0; "TR==" is refused because R is 17.
        if (decode_table[byte] & spare_mask)
            return std::unexpected("Invalid last symbol " + std::to_string(byte) + ", offset " + std::to_string(last) + ".");
    }

    std::string bytes;
    bytes.reserve(symbol_count / 4 * 3 + 2);
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < symbol_count; ++i) {
        // High bits that shift out of 32 are never needed: `bits` stays below 14, so each byte
        // comes from the low bits. "TWFu" emits 0x4D after W, 0x61 after F and 0x6E after u.
        accumulator = accumulator << 6 | decode_table[static_cast<unsigned char>(text[i])];
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(accumulator >> bits & 0xff);
        }
    }
    return bytes;
}

}
