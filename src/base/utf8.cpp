#include "base/utf8.h"

namespace tarvelo::utf8 {

namespace {

struct Step {
    std::optional<char32_t> code_point;
    std::size_t consumed { 1 };
    bool truncated { false };
};

Step decode_at(std::string_view text, std::size_t offset)
{
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(offset);
    if (lead < 0x80)
        return { lead, 1 };

    std::size_t length = 0;
    unsigned char second_low = 0x80, second_high = 0xbf;
    char32_t value = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0f;
        if (lead == 0xe0)
            second_low = 0xa0;
        if (lead == 0xed)
            second_high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xf0)
            second_low = 0x90;
        if (lead == 0xf4)
            second_high = 0x8f;
    } else {
        return { std::nullopt, 1 };
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (offset + i >= text.size())
            return { std::nullopt, i, true };
        unsigned char next = byte(offset + i);
        unsigned char low = i == 1 ? second_low : 0x80;
        unsigned char high = i == 1 ? second_high : 0xbf;
        if (next < low || next > high)
            return { std::nullopt, i };
        value = value << 6 | (next & 0x3f);
    }
    return { value, length };
}

}

std::optional<char32_t> next_code_point(std::string_view text, std::size_t& offset)
{
    auto step = decode_at(text, offset);
    offset += step.consumed;
    return step.code_point;
}

std::optional<Malformation> find_malformation(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        auto step = decode_at(text, offset);
        if (!step.code_point) {
            Malformation malformation { offset, step.consumed };
            if (step.truncated)
                malformation.length.reset();
            return malformation;
        }
        offset += step.consumed;
    }
    return std::nullopt;
}

bool is_valid(std::string_view text)
{
    return !find_malformation(text);
}

std::string decode_lossy(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        std::size_t const start = offset;
        if (next_code_point(bytes, offset))
            text.append(bytes.substr(start, offset - start));
        else
            text.append("\xEF\xBF\xBD");
    }
    return text;
}

std::string describe(Malformation const& malformation)
{
    if (malformation.length)
        return "invalid utf-8 sequence of " + std::to_string(*malformation.length) + " bytes from index " + std::to_string(malformation.valid_up_to);
    return "incomplete utf-8 byte sequence from index " + std::to_string(malformation.valid_up_to);
}

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

enum class Side {
    Start,
    End,
};

// Length of the white-space character at that side of `text`; 0 when there is none.
std::size_t white_space_length(std::string_view text, Side side)
{
    static constexpr std::string_view blanks[] = {
        "\t",
        "\n",
        "\v",
        "\f",
        "\r",
        " ",
        "\xC2\x85",
        "\xC2\xA0",
        "\xE1\x9A\x80",
        "\xE2\x80\x80",
        "\xE2\x80\x81",
        "\xE2\x80\x82",
        "\xE2\x80\x83",
        "\xE2\x80\x84",
        "\xE2\x80\x85",
        "\xE2\x80\x86",
        "\xE2\x80\x87",
        "\xE2\x80\x88",
        "\xE2\x80\x89",
        "\xE2\x80\x8A",
        "\xE2\x80\xA8",
        "\xE2\x80\xA9",
        "\xE2\x80\xAF",
        "\xE2\x81\x9F",
        "\xE3\x80\x80",
    };
    for (auto blank : blanks) {
        if (side == Side::End ? text.ends_with(blank) : text.starts_with(blank))
            return blank.size();
    }
    return 0;
}

}

std::string_view trim_white_space(std::string_view text)
{
    while (auto length = white_space_length(text, Side::Start))
        text.remove_prefix(length);
    while (auto length = white_space_length(text, Side::End))
        text.remove_suffix(length);
    return text;
}

}
