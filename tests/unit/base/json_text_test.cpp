// The fast writer against nlohmann/json itself: for every document it writes, its
// text must be what `Json::parse(text).dump()` gives, and what nlohmann/json refuses
// it must leave alone.

#include "base/json_read.h"
#include "base/json_text.h"
#include "base/result.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tarvelo {
namespace {

// What the slow road answers: the written text, or none for a refused document.
std::optional<std::string> nlohmann_text(std::string const& text)
{
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value.dump();
}

void expect_same_as_nlohmann(std::string const& text)
{
    auto fast = canonical_json_text(text);
    auto slow = nlohmann_text(text);
    if (fast) {
        ASSERT_TRUE(slow.has_value()) << "written though nlohmann/json refuses: " << text;
        EXPECT_EQ(*fast, *slow) << text;
    }
}

TEST(CanonicalJsonText, WritesWhatNlohmannWrites)
{
    std::string const written[] = {
        R"({"success":true,"data":{"total":2,"files":[{"name":"b","isdir":false},{"name":"a","isdir":true}]}})",
        R"( { "z" : 1 , "a" : [ 1 , 2 , { } , [ ] ] , "m" : null } )",
        R"({"a":1,"a":2,"b":{"x":1,"x":[3]}})",                       // repeated names: the last one
        R"({"b":1,"a":2,"B":3,"é":4,"\u00e9x":5,"":6,"a\u0000":7})", // byte order, empty and zero-byte names
        R"([0,-0,1,-1,9223372036854775807,-9223372036854775808,18446744073709551615])",
        R"([18446744073709551616,-9223372036854775809,1e-400])", // integers beyond 64 bits; a double's underflow
        R"([1.0,1.50,0.1,-0.0,1e2,1E-2,123456789012345678901234567890,3.141592653589793238462643])",
        R"(["\"\\\/\b\f\n\r\t","\u0001\u001f\u007f","\ud83d\ude00","é ü 日本","\u0000"])",
        "\"tab\\tand\\u2028line\"",
        "42",
        "true",
        "null",
        "\"\"",
        "[]",
        "{}",
        "  [1]  \n",
    };
    for (auto const& text : written) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(canonical_json_text(text).has_value()) << "left to the slow road";
        expect_same_as_nlohmann(text);
    }
}

TEST(CanonicalJsonText, OutOfRangeNumbersAreWrittenAsNlohmannDoesOrLeft)
{
    // 2e308, -1.8e308 and 17976931348623159e292 pass the fast reader's exponent check but
    // are past a double's range; the last three put such a number under a name given
    // again, whose earlier member is never written.
    for (std::string const& text : std::vector<std::string> { "[1e400]", "[-1e400]", "[1e99999999999999999999]", "[2e308]", "{\"e\":-1.8e308}", "[17976931348623159e292]",
             "{\"e\":3e308,\"e\":1}", "[{\"a\":[2e308],\"a\":0}]", "{\"n\":1" + std::string(320, '0') + ",\"n\":2}" })
        expect_same_as_nlohmann(text);
}

TEST(CanonicalJsonText, LeavesWhatItIsNotSureOfToTheSlowRoad)
{
    std::string const left[] = {
        "", " ", "{", "[1,]", "{\"a\":1,}", "01", "1.", ".5", "-", "+1", "NaN", "[1] x", "{} {}",
        "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800x\"",            // broken surrogates
        std::string("\"a\x01\""), std::string("\"\xff\""), std::string("\"\xc0\xaf\""), // a raw control byte, bad UTF-8
        std::string("{\"a\":\"\xff\",\"a\":1}"), std::string("[{\"a\":[\"\xf1\xf1\"],\"a\":2}]"), // bad UTF-8 under a name given again
        std::string("[1]\0", 4), std::string("\"a\0b\"", 5),      // zero bytes
        "\xEF\xBB\xBF{}",                                           // a byte order mark
        std::string(600, '[') + std::string(600, ']'),              // deeper than the limit
    };
    for (auto const& text : left) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_FALSE(canonical_json_text(text).has_value());
    }
}

// Nothing is written here that the bounded reader would refuse, at the limit or past it.
TEST(CanonicalJsonText, WritesNoDeeperThanTheReaderReads)
{
    for (std::size_t depth = json_depth_limit - 2; depth <= json_depth_limit + 2; ++depth) {
        std::string const text = std::string(depth, '[') + std::string(depth, ']');
        auto fast = canonical_json_text(text);
        auto slow = read_json(text);
        if (fast) {
            ASSERT_TRUE(slow.has_value()) << depth;
            EXPECT_EQ(*fast, slow->dump()) << depth;
        }
    }
    EXPECT_TRUE(canonical_json_text(std::string(json_depth_limit - 1, '[') + std::string(json_depth_limit - 1, ']')).has_value());
}

TEST(CanonicalJsonText, AgreesWithNlohmannOnMutatedReplies)
{
    std::string const seed = R"({"data":{"files":[{"additional":{"size":4096,"time":{"mtime":1765000000}},"isdir":false,)"
                             R"("name":"Holiday \u00e9t\u00e9.mp4","path":"/video/a\"b","rating":-0.5e1},{"isdir":true,"name":"x"}],)"
                             R"("offset":0,"total":2},"success":true,"big":18446744073709551615,"neg":-12,"f":[1.25,2E3,0]})";
    char const alphabet[] = "{}[]\":,.-+eE0123456789 \\u\xc3\xa9\x01\xff\0tfnrl";
    std::mt19937 random(20261216);
    for (int round = 0; round < 20000; ++round) {
        std::string text = seed;
        int const edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t const at = random() % (text.size() + 1);
            char const c = alphabet[random() % (sizeof alphabet - 1)];
            switch (random() % 3) {
            case 0:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = c;
            }
        }
        expect_same_as_nlohmann(text);
        if (HasFailure())
            return;
    }
}

// Replies past the room a thread keeps between calls (ten megabytes and more, texts
// more than 16 MiB long and others past them, the densest list of values) are
// written as nlohmann/json writes them, one after another on the same thread, a small
// one between them.
TEST(CanonicalJsonText, WritesLargeRepliesAsNlohmannDoes)
{
    auto listing = [](int entries) {
        Json files = Json::array();
        for (int i = 0; i < entries; ++i) {
            files.push_back({ { "isdir", i % 10 == 0 }, { "name", "clip " + std::to_string(i) + ".mp4" }, { "path", "/video/clip \"" + std::to_string(i) + "\"" },
                { "additional", { { "size", 1'000'000ull * static_cast<unsigned>(i) }, { "time", { { "mtime", 1765000000 + i }, { "crtime", -i } } }, { "rating", i * 0.25 } } } });
        }
        return Json { { "success", true }, { "data", { { "files", files }, { "offset", 0 }, { "total", entries } } } }.dump(1);
    };
    std::string const long_text = "{\"z\":" + Json(std::string(17u << 20, 'x') + "\u00e9\n").dump() + ",\"a\":[" + listing(3) + "]}";
    std::string densest = "[";
    for (int i = 0; i < (2 << 20); ++i)
        densest += "0,";
    densest += "0]";
    std::string const documents[] = { listing(25000), R"({"b":[1,2],"a":"small"})", long_text, listing(200), densest, listing(25000) };
    for (auto const& text : documents) {
        SCOPED_TRACE(text.size());
        auto fast = canonical_json_text(text);
        ASSERT_TRUE(fast.has_value()) << "left to the slow road";
        EXPECT_TRUE(*fast == Json::parse(text).dump()) << "differs from nlohmann/json's text";
    }
}

}
}
