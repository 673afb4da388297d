#include "base/url.h"

namespace tarvelo::url {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

bool is_ascii_alphanumeric(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
}

void append_escaped(std::string& out, unsigned char byte)
{
    out += '%';
    out += hex_digits[byte >> 4];
    out += hex_digits[byte & 0x0F];
}

int hex_value(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

}

std::string percent_encode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (char character : text) {
        auto byte = static_cast<unsigned char>(character);
        if (is_ascii_alphanumeric(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~')
            out += character;
        else
            append_escaped(out, byte);
    }
    return out;
}

std::string form_encode_component(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (char character : text) {
        auto byte = static_cast<unsigned char>(character);
        if (is_ascii_alphanumeric(byte) || byte == '*' || byte == '-' || byte == '.' || byte == '_')
            out += character;
        else if (byte == ' ')
            out += '+';
        else
            append_escaped(out, byte);
    }
    return out;
}

std::string percent_decode(std::string_view text, PlusSign plus)
{
    std::string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        char character = text[index];
        if (character == '%' && index + 2 < text.size()) {
            int high = hex_value(text[index + 1]);
            int low = hex_value(text[index + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                index += 2;
                continue;
            }
        }
        if (character == '+' && plus == PlusSign::MeansSpace)
            out += ' ';
        else
            out += character;
    }
    return out;
}

std::string mask_userinfo(std::string_view url)
{
    std::size_t authority = 0;
    if (auto scheme_end = url.find("://"); scheme_end != std::string_view::npos && url.find_first_of("/?#") == scheme_end + 1)
        authority = scheme_end + 3;
    else if (url.starts_with("//"))
        authority = 2;
    auto authority_end = url.find_first_of("/?#", authority);
    auto host_part = url.substr(authority, authority_end == std::string_view::npos ? std::string_view::npos : authority_end - authority);
    auto at = host_part.rfind('@');
    if (at == std::string_view::npos)
        return std::string(url);
    return std::string(url.substr(0, authority)) + "***" + std::string(url.substr(authority + at));
}

}
