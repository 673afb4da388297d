// The escaping of diagnostic lines: what a device or the page chose stays inside its
// line and reaches no terminal as a control sequence.

#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <utility>

namespace tarvelo {
namespace {

TEST(Diagnostics, EscapesEveryControlCharacter)
{
    using namespace std::string_literals;
    std::pair<std::string, std::string> const cases[] = {
        { "plain text, é and ü", "plain text, é and ü" },
        { "task\n[Tarvelo Pro] Login success", R"(task\n[Tarvelo Pro] Login success)" },
        { "a\r\tb", R"(a\r\tb)" },
        { "nul\0end"s, R"(nul\0end)" },
        { "\x1b[2J\x1b]0;title\x07", R"(\u{1b}[2J\u{1b}]0;title\u{7})" },
        { "del\x7f", R"(del\u{7f})" },
        { "c1 \xc2\x9b"
          "31m",
            R"(c1 \u{9b}31m)" },                 // U+009B, the one-character CSI
        { "line\xe2\x80\xa8para\xe2\x80\xa9", R"(line\u{2028}para\u{2029})" },
        { "bad \xff\xc3", R"(bad \x{ff}\x{c3})" },                   // not UTF-8
        { R"(quote " and \ stay)", R"(quote " and \ stay)" },
    };
    for (auto const& [text, escaped] : cases)
        EXPECT_EQ(escape_controls(text), escaped) << escaped;
}

TEST(Diagnostics, QuotedTextsEscapeQuotesAndBackslashesToo)
{
    EXPECT_EQ(quoted_text(""), R"("")");
    EXPECT_EQ(quoted_text("a\"b\\c\nd"), R"("a\"b\\c\nd")");
    EXPECT_EQ(quoted_text(std::string("bell\a nul", 9) + std::string(1, '\0')), R"("bell\u{7} nul\0")");
}

TEST(Diagnostics, AWrittenLineIsOneLine)
{
    ::testing::internal::CaptureStderr();
    write_prefixed_diagnostic("Step 1 taskid: x\n[Tarvelo Pro] Login success (session=Core)\x1b[0m");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Tarvelo Pro] Step 1 taskid: x\\n[Tarvelo Pro] Login success (session=Core)\\u{1b}[0m\n");
}

}
}
