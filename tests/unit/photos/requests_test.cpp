// What each photo request carries, from its inputs alone (every one a posted form that
// counts as a write), and the two URLs.

#include "photos/requests.h"

#include <gtest/gtest.h>

namespace tarvelo::photos {
namespace {

using Fields = DsmParameters;

DsmRequest with(Fields fields, std::string api, std::string version, std::string method)
{
    fields["api"] = std::move(api);
    fields["version"] = std::move(version);
    fields["method"] = std::move(method);
    return { "entry.cgi", std::move(fields), Effect::Writes, Verb::Post };
}

std::string const listing = R"(["thumbnail","resolution","orientation","video_convert","video_meta"])";
std::string const details = R"(["thumbnail","resolution","orientation","exif","video_meta","tag","description"])";

TEST(PhotoRequests, CarryTheirApiVersionMethodAndFieldsInTheirTextForms)
{
    auto const P = Space::Personal;
    auto const S = Space::Shared;
    struct Case {
        char const* what;
        DsmRequest sent;
        DsmRequest expected;
    };
    std::vector<Case> cases {
        { "list, nothing given", list_items(P, {}, std::nullopt),
            with({ { "offset", "0" }, { "limit", "100" }, { "sort_by", "takentime" }, { "sort_direction", "desc" }, { "additional", listing } },
                "SYNO.Foto.Browse.Item", "1", "list") },
        { "list of an album, shared", list_items(S, { 40, 0 }, 0),
            with({ { "offset", "40" }, { "limit", "0" }, { "sort_by", "takentime" }, { "sort_direction", "desc" }, { "additional", listing },
                     { "album_id", "0" } },
                "SYNO.FotoTeam.Browse.Item", "1", "list") },
        { "list, largest values", list_items(P, { 4294967295u, 4294967295u }, -3),
            with({ { "offset", "4294967295" }, { "limit", "4294967295" }, { "sort_by", "takentime" }, { "sort_direction", "desc" },
                     { "additional", listing }, { "album_id", "-3" } },
                "SYNO.Foto.Browse.Item", "1", "list") },
        { "count", count_items(P), with({}, "SYNO.Foto.Browse.Item", "1", "count") },
        { "count, shared", count_items(S), with({}, "SYNO.FotoTeam.Browse.Item", "1", "count") },
        { "search keeps the keyword as it is", search_items(S, "  \"sea\" & sky ", { 72, 72 }),
            with({ { "keyword", "  \"sea\" & sky " }, { "offset", "72" }, { "limit", "72" }, { "additional", listing } },
                "SYNO.FotoTeam.Search.Filter", "2", "list") },
        { "search, empty keyword", search_items(P, "", {}),
            with({ { "keyword", "" }, { "offset", "0" }, { "limit", "100" }, { "additional", listing } }, "SYNO.Foto.Search.Filter", "2", "list") },
        { "albums", list_albums(S, { 0, 500 }), with({ { "offset", "0" }, { "limit", "500" } }, "SYNO.FotoTeam.Browse.NormalAlbum", "1", "list") },
        { "create trims Unicode white space", create_album("\u00A0 \tSummer  2026\r\n\u3000"),
            with({ { "name", "Summer  2026" } }, "SYNO.Foto.Browse.NormalAlbum", "1", "create") },
        { "create, blanks only", create_album(" \t\n"), with({ { "name", "" } }, "SYNO.Foto.Browse.NormalAlbum", "1", "create") },
        { "rename", rename_album(42, " Trip "), with({ { "id", "[42]" }, { "name", "Trip" } }, "SYNO.Foto.Browse.NormalAlbum", "1", "set") },
        { "delete album", delete_album(-3), with({ { "id", "[-3]" } }, "SYNO.Foto.Browse.NormalAlbum", "1", "delete") },
        { "add to album", add_to_album(42, { 3, 5, 8 }),
            with({ { "id", "42" }, { "item", "[3,5,8]" } }, "SYNO.Foto.Browse.NormalAlbum", "1", "add_item") },
        { "remove from album, none", remove_from_album(-3, {}),
            with({ { "id", "-3" }, { "item", "[]" } }, "SYNO.Foto.Browse.NormalAlbum", "1", "remove_item") },
        { "delete items", delete_items(S, { 9, -1 }), with({ { "id", "[9,-1]" } }, "SYNO.FotoTeam.Browse.Item", "1", "delete") },
        { "info", item_info(P, { 7 }), with({ { "id", "[7]" }, { "additional", details } }, "SYNO.Foto.Browse.Item", "1", "get") },
        { "rating 7 is sent as 5", set_rating(P, 42, 7), with({ { "id", "[42]" }, { "rating", "5" } }, "SYNO.Foto.Browse.Item", "1", "set") },
        { "rating 0", set_rating(S, 1, 0), with({ { "id", "[1]" }, { "rating", "0" } }, "SYNO.FotoTeam.Browse.Item", "1", "set") },
        { "rating 255", set_rating(P, 1, 255), with({ { "id", "[1]" }, { "rating", "5" } }, "SYNO.Foto.Browse.Item", "1", "set") },
        { "share", share_items(S, { 71, 72 }), with({ { "item_id", "[71,72]" } }, "SYNO.FotoTeam.Sharing.Passphrase", "1", "set") },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.sent, c.expected) << c.what;
    EXPECT_EQ(std::string(listing_details).size(), 69u);
    EXPECT_EQ(std::string(item_details).size(), 80u);
}

TEST(PhotoRequests, MapThumbnailSizes)
{
    for (auto const& [given, size] : std::vector<std::pair<std::optional<std::string>, std::string>> {
             { "sm", "sm" }, { "m", "m" }, { "xl", "xl" }, { "M", "m" }, { "XL", "m" }, { "large", "m" }, { "", "m" }, { std::nullopt, "m" }, { " sm", "m" } })
        EXPECT_EQ(thumbnail_size(given), size) << given.value_or("(none)");
}

TEST(PhotoUrls, PutTheirPairsInOrderFormEncoded)
{
    DeviceAddress endpoint { "nas.local", 5001, true, "S1D" };
    EXPECT_EQ(thumbnail_url(endpoint, -5, "a b&c", "xl", Space::Personal).value(),
        "https://nas.local:5001/webapi/entry.cgi?api=SYNO.Foto.Thumbnail&version=2&method=get&id=-5&cache_key=a+b%26c&size=xl&type=unit&_sid=S1D");
    EXPECT_EQ(download_url({ "10.0.0.2", 5000, false, std::nullopt }, { 12, 34 }, Space::Shared).value(),
        "http://10.0.0.2:5000/webapi/entry.cgi?api=SYNO.FotoTeam.Download&version=2&method=download&unit_id=%5B12%2C34%5D");
    EXPECT_EQ(download_url(endpoint, {}, Space::Personal).value(),
        "https://nas.local:5001/webapi/entry.cgi?api=SYNO.Foto.Download&version=2&method=download&unit_id=%5B%5D&_sid=S1D");
    EXPECT_EQ(thumbnail_url({ "127.0.0.1", 5001, true, std::nullopt }, 7, "7_1", "m", Space::Shared).value(),
        "https://127.0.0.1:5001/webapi/entry.cgi?api=SYNO.FotoTeam.Thumbnail&version=2&method=get&id=7&cache_key=7_1&size=m&type=unit");
    auto url = thumbnail_url({ "x", 5001, true, "s=d ü" }, 1, "k", "m", Space::Personal).value();
    EXPECT_TRUE(url.ends_with("&type=unit&_sid=s%3Dd+%C3%BC")) << url;
    // A host that forms no URL fails the URL with the reason (session/device_address.h).
    EXPECT_EQ(download_url({ "", 1, true }, { 1 }, Space::Personal), std::unexpected(std::string("empty host")));
}

}
}
