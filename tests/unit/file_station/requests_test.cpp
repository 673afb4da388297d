// File Station requests from their inputs alone: whether each changes the device, and
// the path lists they send.

#include "file_station/requests.h"

#include <gtest/gtest.h>

#include <span>

namespace tarvelo::file_station {
namespace {

// What each request sends is pinned on the wire (commands_test.cpp); what the wire
// does not show is whether a request changes the device, which decides whether it
// may go again on a fresh connection.
TEST(FileStationRequests, SayWhetherTheyChangeTheDevice)
{
    struct Case {
        char const* label;
        DsmRequest built;
        Effect effect;
    };
    Case const cases[] = {
        { "shares", list_shares(), Effect::Reads },
        { "list", list("/docs", 0, 100, "name", "asc"), Effect::Reads },
        { "get info", get_info({ "/docs" }), Effect::Reads },
        { "create folder", create_folder("/docs", "New"), Effect::Writes },
        { "rename", rename("/docs/a", "b"), Effect::Writes },
        { "delete", delete_paths({ "/a" }), Effect::Writes },
        { "copy", copy_move({ "/a" }, "/docs", Overwrite::No, RemoveSource::No), Effect::Writes },
        { "compress", compress({ "/docs/a" }, "/docs/a.zip"), Effect::Writes },
        { "share link", share_link("/docs/a"), Effect::Writes },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.built.effect, c.effect) << c.label;
}

TEST(FileStationRequests, PathListTextIsCompactJson)
{
    struct Case {
        std::vector<std::string> paths;
        std::string expected;
    };
    Case const cases[] = {
        { {}, "[]" },
        { { "" }, R"([""])" },
        { { "/home/a", "/home/b c" }, R"(["/home/a","/home/b c"])" },
        { { "/say \"cheese\"" }, R"(["/say \"cheese\""])" },
        { { "C:\\dir\\" }, R"(["C:\\dir\\"])" },
        { { std::string("/a\nb\x01\x1f\0", 7) }, R"(["/a\nb\u0001\u001f\u0000"])" },
        { { "/фото/日本", "/emoji 😀" }, R"(["/фото/日本","/emoji 😀"])" },
        { { std::string("/bad \xff byte") }, std::string("[\"/bad \xff byte\"]") }, // sent as given, never refused
    };
    for (auto const& example : cases)
        EXPECT_EQ(path_list_text(example.paths), example.expected);
    // Where the JSON writer can write the paths (all of them UTF-8), it writes the same.
    for (auto const& example : std::span(cases).first(std::size(cases) - 1))
        EXPECT_EQ(Json(example.paths).dump(), example.expected);
}

}
}
