// Photo requests from their inputs alone: the builders' rules for their fields, the
// thumbnail sizes and the two URLs.

#include "photos/requests.h"

#include <gtest/gtest.h>

namespace tarvelo::photos {
namespace {

// What each request sends is pinned on the wire (commands_test.cpp). These are the
// builders' own rules, beyond what the commands' arguments can reach: number texts at
// their limits, names trimmed of Unicode white space, ratings clamped, keywords kept.
TEST(PhotoRequests, WriteTheirFieldsByTheirRules)
{
    auto const P = Space::Personal;
    auto const S = Space::Shared;
    struct Case {
        char const* what;
        DsmRequest built;
        DsmParameters fields; // the fields to look at and their texts
    };
    std::vector<Case> cases {
        { "list, largest values", list_items(P, { 4294967295u, 4294967295u }, -3),
            { { "offset", "4294967295" }, { "limit", "4294967295" }, { "album_id", "-3" } } },
        { "list of album 0, no limit", list_items(S, { 40, 0 }, 0), { { "offset", "40" }, { "limit", "0" }, { "album_id", "0" } } },
        { "search keeps the keyword as it is", search_items(S, "  \"sea\" & sky ", { 72, 72 }), { { "keyword", "  \"sea\" & sky " } } },
        { "search, empty keyword", search_items(P, "", {}), { { "keyword", "" } } },
        { "create trims Unicode white space", create_album("\u00A0 \tSummer  2026\r\n\u3000"), { { "name", "Summer  2026" } } },
        { "create, blanks only", create_album(" \t\n"), { { "name", "" } } },
        { "rename trims", rename_album(42, " Trip "), { { "id", "[42]" }, { "name", "Trip" } } },
        { "delete album, negative id", delete_album(-3), { { "id", "[-3]" } } },
        { "delete items", delete_items(S, { 9, -1 }), { { "id", "[9,-1]" } } },
        { "rating 0", set_rating(S, 1, 0), { { "rating", "0" } } },
        { "rating 255 is sent as 5", set_rating(P, 1, 255), { { "rating", "5" } } },
    };
    for (auto const& c : cases) {
        for (auto const& [name, text] : c.fields)
            EXPECT_EQ(c.built.params.contains(name) ? c.built.params.at(name) : "(absent)", text) << c.what << ": " << name;
        EXPECT_EQ(c.built.effect, Effect::Writes) << c.what << ": every photo request is a posted form";
    }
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
