#include "window/answer_script.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvelo;

namespace {

// A JSON text of at least the script's minimum size around `inner`.
std::string large(std::string const& inner)
{
    return "{\"data\":[" + inner + ",\"" + std::string(answer_script_minimum_bytes, 'x') + "\"]}";
}

}

TEST(AnswerScript, LargeAnswersGoAsScriptsUnlessAnObjectLiteralCouldReadThemOtherwise)
{
    struct Case {
        std::string json;
        bool as_script;
    } const cases[] = {
        { "{\"a\":1}", false },
        { std::string(answer_script_minimum_bytes - 1, '1'), false },
        { std::string(answer_script_minimum_bytes, '1'), true },
        { large("{\"name\":\"clip.mp4\"}"), true },
        // A member named "__proto__" would set the object's prototype in a literal.
        { large("{\"__proto__\":{\"admin\":true}}"), false },
        { large("\"__proto__\""), false },
        // The name inside a text, with its quotes escaped, is no member.
        { large("\"say \\\"__proto__\\\"\""), true },
        { large("\"__proto__s\""), true },
        // Escapes that could spell the name, or anything the writers never escape.
        { large("{\"\\u005f_proto__\":{}}"), false },
        { large("{\"__\\u0070roto__\":{}}"), false },
        { large("\"\\u2028\""), false },
        { large("\"\\ud83d\\ude00\""), false },
        { large("\"\\u00"), false },
        { std::string(answer_script_minimum_bytes, '1') + "\\", false },
        // Control characters are the writers' only \u escapes; the others stay.
        { large("\"\\u0000\\u001f\\u0007\""), true },
        { large("\"C:\\\\users\\\\\\\\u0070\\n\\t\\\"\""), true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(answer_may_go_as_script(c.json), c.as_script) << c.json.substr(0, 80);
}

TEST(AnswerScript, TheScriptIsOneCallOfTheResolverWithTheIdAndTheValue)
{
    auto const name = answer_resolver_name("0123abcd");
    EXPECT_EQ(name, "__tarvelo_answers_0123abcd");
    EXPECT_EQ(answer_script(name, 17, "{\"a\":[1,\"b\"]}"), "__tarvelo_answers_0123abcd.r([17,{\"a\":[1,\"b\"]}])");
}
