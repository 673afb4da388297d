/*
 * Thin wrappers over the base UTF-8 and URL helpers, in the shapes discovery's readers use.
 */
#include "discovery/decode.h"

#include "base/url.h"
#include "base/utf8.h"

#include <cstdint>

namespace tarvelo::discovery {

CodePoint code_point_at(std::string_view text, std::size_t offset)
{
    std::size_t next = offset;
    if (auto value = utf8::next_code_point(text, next))
        return { *value, next - offset };
    // For a byte that does not start valid UTF-8, that byte becomes the value with length 1, so a
    // scan always advances.
    return { static_cast<std::uint8_t>(text[offset]), 1 };
}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string decoded = url::percent_decode(text, url::PlusSign::Literal);
    if (!utf8::is_valid(decoded))
        return std::nullopt;
    return decoded;
}

}
