/*
 * Provides UTF-8 helpers that all rest on one check, valid_sequence_length. decode_utf8_lossy,
 * is_valid_utf8 and code_point_at use it to step through text. trim_white_space walks code points
 * from the front in both of its passes. percent_decode decodes %XX escapes and then refuses any
 * result that is not valid UTF-8.
 */
#include "connection/discovery_text.h"

#include <cstdint>

namespace tarvelo::discovery {

namespace {

// The length of the valid UTF-8 sequence at `offset`, or 0 when the bytes there do
// not start one (overlong forms, surrogates and values above U+10FFFF are invalid).
std::size_t valid_sequence_length(std::string_view bytes, std::size_t offset)
{
    // byte() does no bounds check. Each index from 1 on is read only after continuation() has
    // checked that it lies in range, and the caller must keep `offset` below the size.
    auto byte = [&](std::size_t index) { return static_cast<std::uint8_t>(bytes[offset + index]); };
    auto continuation = [&](std::size_t index) {
        return offset + index < bytes.size() && (byte(index) & 0xC0) == 0x80;
    };
    std::uint8_t const lead = byte(0);
    if (lead < 0x80)
        return 1;
    // C0 and C1 are excluded because they could only encode overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        // E0 followed by 80..9F would encode a value below U+0800.
        if (lead == 0xE0 && byte(1) < 0xA0)
            return 0; // overlong
        // ED followed by A0..BF encodes U+D800..U+DFFF.
        if (lead == 0xED && byte(1) >= 0xA0)
            return 0; // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        // F0 followed by 80..8F would encode a value below U+10000.
        if (lead == 0xF0 && byte(1) < 0x90)
            return 0; // overlong
        if (lead == 0xF4 && byte(1) >= 0x90)
            return 0; // above U+10FFFF
        return 4;
    }
    // Lone continuation bytes (80..BF) and the leads F5..FF start no sequence.
    return 0;
}

// How many bytes one replacement character stands for: the longest prefix of a
// sequence that could still have been valid, at least one byte.
std::size_t invalid_run_length(std::string_view bytes, std::size_t offset)
{
    auto const lead = static_cast<std::uint8_t>(bytes[offset]);
    std::size_t expected = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        expected = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        expected = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        expected = 4;
    // Leads with no expected length, such as 80 or F5, stay at one byte.
    std::size_t length = 1;
    while (length < expected && offset + length < bytes.size()) {
        auto const next = static_cast<std::uint8_t>(bytes[offset + length]);
        if ((next & 0xC0) != 0x80)
            break;
        // The second byte's narrower ranges decide whether the prefix is still valid.
        if (length == 1) {
            // Example: for the bytes E2 82 41, the run is E2 82, and the following 41 ('A') is
            // kept. For ED A0, the loop stops at once, so ED and A0 each become their own
            // replacement.
            if ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next >= 0xA0) || (lead == 0xF0 && next < 0x90)
                || (lead == 0xF4 && next >= 0x90))
                break;
        }
        ++length;
    }
    return length;
}

}

std::string decode_utf8_lossy(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        if (auto const length = valid_sequence_length(bytes, offset); length > 0) {
            text.append(bytes.substr(offset, length));
            offset += length;
            continue;
        }
        // These three bytes are U+FFFD, the replacement character.
        text.append("\xEF\xBF\xBD");
        // Each step advances at least one byte, so the loop always ends.
        offset += invalid_run_length(bytes, offset);
    }
    return text;
}

bool is_valid_utf8(std::string_view bytes)
{
    for (std::size_t offset = 0; offset < bytes.size();) {
        auto const length = valid_sequence_length(bytes, offset);
        if (length == 0)
            return false;
        offset += length;
    }
    return true;
}

CodePoint code_point_at(std::string_view text, std::size_t offset)
{
    auto byte = [&](std::size_t index) { return static_cast<char32_t>(static_cast<std::uint8_t>(text[offset + index])); };
    // Any other length, including 0 for an invalid byte, answers that byte alone as the value with
    // length 1, so callers always advance.
    std::size_t const length = valid_sequence_length(text, offset);
    switch (length) {
    case 2:
        // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        return { ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F), 2 };
    case 3:
        return { ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F), 3 };
    case 4:
        return { ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F), 4 };
    default:
        return { byte(0), 1 };
    }
}

bool is_unicode_white_space(char32_t c)
{
    // These are the code points of the Unicode White_Space property.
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
    // If the text is all white space, begin reaches the size and end equals begin, so the result
    // is empty. Example: for "  ab" followed by U+3000, the result is "ab".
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
    auto hex_value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it, as in "50%" or "%zz", is kept literally.
        if (text[i] == '%' && i + 2 < text.size()) {
            int const high = hex_value(text[i + 1]);
            int const low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // Example: "%C3%A9" decodes to the bytes C3 A9.
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    // A decode such as "%FF" yields bytes that are not UTF-8, and the whole text is refused.
    if (!is_valid_utf8(decoded))
        return std::nullopt;
    return decoded;
}

}
