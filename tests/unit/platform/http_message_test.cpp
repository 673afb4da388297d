// Header lookup by name and the status texts, shared by the HTTP client and server.

#include "platform/http_message.h"

#include <gtest/gtest.h>

namespace tarvelo::http {
namespace {

TEST(HttpHeaders, AreFoundByNameWhateverItsCaseAndTheFirstCounts)
{
    // The list carries the same name twice, "content-TYPE" before "Content-Type", so every
    // Content-Type lookup below must give image/png; X-Empty checks that a present header with an
    // empty value is told apart from an absent one.
    Headers const headers { { "content-TYPE", "image/png" }, { "X-Empty", "" }, { "Content-Type", "text/plain" }, { "Content-Length", "12" } };
    struct Case {
        char const* name;
        char const* expected; // null: absent
    };
    // Each name is looked up in turn: the first four must match whatever their case, while a
    // prefix, a trailing space and an empty name must all miss, so no trimming or prefix matching
    // takes place.
    Case const cases[] = {
        { "Content-Type", "image/png" },
        { "content-type", "image/png" },
        { "CONTENT-LENGTH", "12" },
        { "x-empty", "" },
        { "Content-Typ", nullptr },
        { "Content-Type ", nullptr },
        { "", nullptr },
    };
    for (auto const& c : cases) {
        auto const* found = find_header(headers, c.name);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        // ASSERT rather than EXPECT, so a missing header ends the test before the null is
        // dereferenced.
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(*found, c.expected) << c.name;
    }
    // An empty header list gives null, not an error.
    EXPECT_EQ(find_header({}, "Host"), nullptr);
    EXPECT_TRUE(same_header_name("Accept-Ranges", "aCCEPT-rANGES"));
    EXPECT_FALSE(same_header_name("Range", "Ranges"));
    EXPECT_FALSE(same_header_name("R\xC3\xA9", "R\xC3\x89")); // only ASCII letters fold
}

// status_text always puts the number first and then a space; any code without a registered phrase,
// including 0, negatives and unassigned codes such as 306, 509 and 599, gets the fixed "<unknown
// status code>" text.
TEST(HttpStatusText, CodeAndRegisteredPhrase)
{
    struct Case {
        long status;
        char const* expected;
    };
    Case const cases[] = {
        { 100, "100 Continue" },
        { 200, "200 OK" },
        { 203, "203 Non Authoritative Information" },
        { 206, "206 Partial Content" },
        { 404, "404 Not Found" },
        { 416, "416 Range Not Satisfiable" },
        { 418, "418 I'm a teapot" },
        { 500, "500 Internal Server Error" },
        { 511, "511 Network Authentication Required" },
        { 306, "306 <unknown status code>" },
        { 509, "509 <unknown status code>" },
        { 599, "599 <unknown status code>" },
        { 0, "0 <unknown status code>" },
        { -1, "-1 <unknown status code>" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(status_text(c.status), c.expected);
    // reason_phrase gives the phrase alone, and nullopt rather than the placeholder text for a
    // code with no phrase.
    EXPECT_EQ(reason_phrase(403), "Forbidden");
    EXPECT_EQ(reason_phrase(299), std::nullopt);
}

}
}
