/*
 * Escapes text for diagnostic lines, walking it one code point at a time. `escape_controls` and
 * `quoted_text` share one escaper that differs only in whether quotes and backslashes get a
 * backslash. `write_diagnostic` escapes a whole line, ends it and writes it in one call.
 */
#include "base/diagnostics.h"

#include "base/utf8.h"

#include <cstdint>
#include <cstdio>

namespace tarvelo {

namespace {

void append_hexadecimal(std::string& out, char const* opening, std::uint32_t value)
{
    constexpr char digits[] = "0123456789abcdef";
    std::string reversed;
    do {
        reversed += digits[value & 15];
        value >>= 4;
    } while (value != 0);
    out += opening;
    out.append(reversed.rbegin(), reversed.rend());
    out += '}';
}

bool is_control(char32_t code_point)
{
    return code_point < 0x20 || (code_point >= 0x7f && code_point <= 0x9f) || code_point == 0x2028 || code_point == 0x2029;
}

void append_escaped(std::string& out, std::string_view text, bool quoted)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        auto const start = offset;
        auto const code_point = utf8::next_code_point(text, offset);
        // Each byte from `start` up to where the decoder stopped is written as its own \x{hex}.
        if (!code_point) {
            for (auto at = start; at < offset; ++at)
                append_hexadecimal(out, "\\x{", static_cast<unsigned char>(text[at]));
            continue;
        }
        switch (*code_point) {
        case U'\0':
            out += "\\0";
            continue;
        case U'\t':
            out += "\\t";
            continue;
        case U'\n':
            out += "\\n";
            continue;
        case U'\r':
            out += "\\r";
            continue;
        case U'"':
        case U'\\':
            if (quoted)
                out += '\\';
            break;
        default:
            if (is_control(*code_point)) {
                append_hexadecimal(out, "\\u{", static_cast<std::uint32_t>(*code_point));
                continue;
            }
        }
        // Reached by quotes, backslashes and ordinary code points: their original bytes are
        // copied, so multi-byte characters stay intact.
        out.append(text.substr(start, offset - start));
    }
}

}

std::string escape_controls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, false);
    return out;
}

std::string quoted_text(std::string_view text)
{
    std::string out = "\"";
    out.reserve(text.size() + 2);
    append_escaped(out, text, true);
    out += '"';
    return out;
}

void write_diagnostic(std::string_view line)
{
    auto text = escape_controls(line);
    text += '\n';
    // The whole line goes out in one write and is flushed at once.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void write_prefixed_diagnostic(std::string_view message)
{
    write_diagnostic(std::string(diagnostic_prefix).append(message));
}

}
