// The one JSON reader: the library's trees, never deeper than the depth limit.

#include "base/json_read.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

std::string nested_arrays(std::size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

std::string nested_objects(std::size_t levels)
{
    std::string text;
    for (std::size_t level = 0; level < levels; ++level)
        text += R"({"a":)";
    return text + "1" + std::string(levels, '}');
}

TEST(JsonRead, TreesDeeperThanTheLimitAreRefused)
{
    struct Case {
        std::string text;
        bool accepted;
    };
    Case const cases[] = {
        { nested_arrays(json_depth_limit), true },
        { nested_objects(json_depth_limit), true },
        { "[1,[2,[3]],{\"x\":[[]]}]", true },
        { nested_arrays(json_depth_limit + 1), false },
        { "[" + nested_objects(json_depth_limit) + "]", false },
        { std::string(70'000, '['), false },       // cut short as well
        { nested_objects(70'000).substr(0, 5 * 70'000), false }, // cut short, objects
    };
    for (auto const& test_case : cases) {
        auto read = read_json(test_case.text);
        EXPECT_EQ(bool(read), test_case.accepted) << test_case.text.substr(0, 40);
        if (read) { // what was read is written back whole
            EXPECT_EQ(read->dump(), test_case.text);
        } else if (test_case.text.size() > 2 * json_depth_limit) {
            EXPECT_EQ(read.error(), "nesting deeper than 512 levels");
        }
    }
}

TEST(JsonRead, SyntaxErrorsKeepTheLibrarysDescriptionWithoutTheInput)
{
    struct Case {
        std::string text;
        std::string description; // after without_quoted_input
    };
    Case const cases[] = {
        { "", "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal" },
        { "{\"a\":1} x", "parse error at line 1, column 9: syntax error while parsing value - invalid literal" },
        { "{\"secret-token\"", "parse error at line 1, column 16: syntax error while parsing object separator - unexpected end of input; expected ':'" },
        { "nul", "parse error at line 1, column 4: syntax error while parsing value - invalid literal" },
        { "// note\n1", "parse error at line 1, column 1: syntax error while parsing value - invalid literal" }, // no comments
        // A zero byte is no end of the text: what follows it is never skipped.
        { std::string("123\0", 4), "parse error at line 1, column 4: syntax error while parsing value - a zero byte outside a string" },
        { std::string("{\"a\":1}\n\0{\"b\":2}", 15), "parse error at line 2, column 1: syntax error while parsing value - a zero byte outside a string" },
        { std::string("[1,\0 2]", 7), "parse error at line 1, column 4: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal" },
        { std::string("\"a\0b\"", 5), "parse error at line 1, column 3: syntax error while parsing value - invalid string: control character U+0000 (NUL) must be escaped to \\u0000" },
    };
    for (auto const& test_case : cases) {
        auto read = read_json(test_case.text);
        ASSERT_FALSE(read) << test_case.text;
        EXPECT_TRUE(read.error().starts_with("[json.exception.parse_error.101] ")) << read.error();
        EXPECT_EQ(without_quoted_input(read.error()), test_case.description) << test_case.text;
    }
}

}
}
