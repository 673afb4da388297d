// ASCII case: only A-Z change.

#include "base/ascii.h"

#include <gtest/gtest.h>

#include <clocale>

namespace tarvelo {
namespace {

TEST(Ascii, LowersOnlyTheLettersAToZ)
{
    struct Case {
        std::string text;
        std::string lowered;
    } const cases[] = {
        { "", "" },
        { "HTTPS://NAS.Local", "https://nas.local" },
        { "@[`{", "@[`{" }, // the bytes just outside A-Z and a-z
        { "MP3.FLAC", "mp3.flac" },
        { "\xC4\xD6\xDC\xC9", "\xC4\xD6\xDC\xC9" }, // upper-case letters of Latin-1, and UTF-8 lead bytes
        { "CAF\xC3\x89", "caf\xC3\x89" },
        { std::string("A\0B", 3), std::string("a\0b", 3) },
    };
    // Whatever locale the process has set (the window sets the user's).
    std::setlocale(LC_ALL, "");
    for (auto const& example : cases)
        EXPECT_EQ(ascii::lower(example.text), example.lowered) << example.text;
    std::setlocale(LC_ALL, "C");
}

TEST(Ascii, ComparesIgnoringCase)
{
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
        bool starts;
    } const cases[] = {
        { "Connection", "connection", true, true },
        { "CONTENT-LENGTH", "content-length", true, true },
        { "Content-Length", "Content-Type", false, false },
        { "DS920+", "ds", false, true },
        { "D", "ds", false, false },
        { "\xC4", "\xE4", false, false }, // Latin-1 letters are not ASCII
        { "", "", true, true },
        { "[", "{", false, false },
    };
    for (auto const& example : cases) {
        EXPECT_EQ(ascii::equal_ignoring_case(example.a, example.b), example.equal) << example.a << " / " << example.b;
        EXPECT_EQ(ascii::starts_with_ignoring_case(example.a, example.b), example.starts) << example.a << " / " << example.b;
    }
}

}
}
