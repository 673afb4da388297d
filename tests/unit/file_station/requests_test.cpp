// What each File Station request carries, from its inputs alone.

#include "file_station/requests.h"

#include <gtest/gtest.h>

#include <span>

namespace tarvelo::file_station {
namespace {

DsmRequest entry(Effect effect, std::string api, std::string version, std::string method, DsmParameters more)
{
    more["api"] = std::move(api);
    more["version"] = std::move(version);
    more["method"] = std::move(method);
    return { "entry.cgi", std::move(more), effect, Verb::Get };
}

TEST(FileStationRequests, CarryTheirApiVersionMethodAndParameters)
{
    struct Case {
        char const* label;
        DsmRequest built;
        DsmRequest expected;
    };
    auto const entry_fields = R"(["size","time","type","perm","owner"])";
    auto const read = Effect::Reads;
    auto const write = Effect::Writes;
    Case const cases[] = {
        { "shares", list_shares(), entry(read, "SYNO.FileStation.List", "2", "list_share", { { "additional", R"(["size","time","perm","owner"])" } }) },
        { "list", list("/video/a b", 4000000000u, 2000, "", "desc"),
            entry(read, "SYNO.FileStation.List", "2", "list",
                { { "folder_path", "/video/a b" }, { "offset", "4000000000" }, { "limit", "2000" }, { "sort_by", "" },
                    { "sort_direction", "desc" }, { "additional", entry_fields } }) },
        { "create folder", create_folder("/docs", "New \"one\""),
            entry(write, "SYNO.FileStation.CreateFolder", "2", "create", { { "folder_path", "/docs" }, { "name", "New \"one\"" } }) },
        { "rename", rename("/docs/a,b \"c\"", ""), entry(write, "SYNO.FileStation.Rename", "2", "rename", { { "path", "/docs/a,b \"c\"" }, { "name", "" } }) },
        { "delete nothing", delete_paths({}), entry(write, "SYNO.FileStation.Delete", "2", "start", { { "path", "[]" } }) },
        { "delete two", delete_paths({ "/a", "/b" }), entry(write, "SYNO.FileStation.Delete", "2", "start", { { "path", R"(["/a","/b"])" } }) },
        { "copy", copy_move({ "/home/a", "/home/b c" }, "/docs", Overwrite::No, RemoveSource::No),
            entry(write, "SYNO.FileStation.CopyMove", "3", "start",
                { { "path", R"(["/home/a","/home/b c"])" }, { "dest_folder_path", "/docs" }, { "overwrite", "false" }, { "remove_src", "false" } }) },
        { "move over", copy_move({ "/x" }, "", Overwrite::Yes, RemoveSource::Yes),
            entry(write, "SYNO.FileStation.CopyMove", "3", "start",
                { { "path", R"(["/x"])" }, { "dest_folder_path", "" }, { "overwrite", "true" }, { "remove_src", "true" } }) },
        { "compress", compress({ "/docs/readme.txt" }, "/docs/Pack.zip"),
            entry(write, "SYNO.FileStation.Compress", "3", "start", { { "path", R"(["/docs/readme.txt"])" }, { "dest_file_path", "/docs/Pack.zip" } }) },
        { "get info", get_info({ "/docs", "/photo/\xC3\xBC.jpg" }),
            entry(read, "SYNO.FileStation.List", "2", "getinfo", { { "path", "[\"/docs\",\"/photo/\xC3\xBC.jpg\"]" }, { "additional", entry_fields } }) },
        { "share link", share_link("/docs/a \"b\""), entry(write, "SYNO.FileStation.Sharing", "3", "create", { { "path", "/docs/a \"b\"" } }) },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.label;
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
