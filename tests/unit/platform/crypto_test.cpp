// The comparison of a guessed secret with the real one.

#include "platform/crypto.h"

#include <gtest/gtest.h>

namespace tarvelo::crypto {
namespace {

TEST(ConstantTimeEquality, HoldsOnlyForTheSameBytes)
{
    struct Case {
        std::string_view given;
        std::string_view expected;
        bool equal;
    };
    Case const cases[] = {
        { "0123456789abcdef", "0123456789abcdef", true },
        { "", "", true },
        { "0123456789abcdeF", "0123456789abcdef", false },
        { "1123456789abcdef", "0123456789abcdef", false },
        { "0123456789abcde", "0123456789abcdef", false }, // a prefix
        { "0123456789abcdef0", "0123456789abcdef", false },
        { "", "secret", false },
        { std::string_view("a\0b", 3), std::string_view("a\0c", 3), false }, // bytes after a NUL count
    };
    for (auto const& c : cases)
        EXPECT_EQ(equal_in_constant_time(c.given, c.expected), c.equal) << c.given;
}

}
}
