// The fake device's photo library: what each photo API answers and how the
// library changes, in both spaces.

#include "fake_nas/photos/library.h"
#include "fake_nas/photos/pictures.h"
#include "unit/fake_nas/device_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace tarvelo::fake {
namespace {

using testing::DeviceClient;
using testing::error_code_of;

// Compared by the fake as exact text, so the order and quoting of the names matter.
std::string const listing_details = R"(["thumbnail","resolution","orientation","video_convert","video_meta"])";

// Each test gets its own fake device and a client signed in as admin. A failed sign-in stops the
// test in SetUp.
struct PhotoDevice : ::testing::Test {
    FakeNas nas;
    DeviceClient client { nas };
    void SetUp() override { ASSERT_TRUE(client.login("admin", "admin-password").value("success", false)); }

    // Version "1" unless given. The search API is called with "2".
    Json photos(std::string const& api, std::string const& method, testing::Params params = {}, std::string const& version = "1")
    {
        return client.api(api, method, std::move(params), version);
    }
    // Collects the ids of data.list in the order the reply gives them.
    std::vector<std::int64_t> ids_of(Json const& reply)
    {
        std::vector<std::int64_t> ids;
        for (auto const& element : reply["data"]["list"])
            ids.push_back(element["id"].get<std::int64_t>());
        return ids;
    }
};

TEST_F(PhotoDevice, ListsEachSpaceNewestFirstInPagesWithTheAskedDetails)
{
    struct Case {
        std::string prefix;
        testing::Params params;
        std::vector<std::int64_t> ids;
    };
    // The personal space's newest-first order is 11, 12, 13, 15, 14. Offset 1 with limit 2 takes
    // its second and third, 12 and 13. Limit 0 gives none. Album 1 holds 11 and 12, album 2 is
    // empty, and shared album 7 holds 71 and 73.
    std::vector<Case> cases {
        { "SYNO.Foto.", {}, { 11, 12, 13, 15, 14 } },
        { "SYNO.Foto.", { { "offset", "1" }, { "limit", "2" } }, { 12, 13 } },
        { "SYNO.Foto.", { { "limit", "0" } }, {} },
        { "SYNO.Foto.", { { "album_id", "1" } }, { 11, 12 } },
        { "SYNO.Foto.", { { "album_id", "2" } }, {} },
        { "SYNO.FotoTeam.", {}, { 71, 72, 73 } },
        { "SYNO.FotoTeam.", { { "album_id", "7" } }, { 71, 73 } },
    };
    for (auto const& c : cases) {
        auto params = c.params;
        params["sort_by"] = "takentime";
        params["sort_direction"] = "desc";
        params["additional"] = listing_details;
        auto reply = photos(c.prefix + "Browse.Item", "list", params);
        ASSERT_TRUE(reply.value("success", false)) << reply.dump();
        EXPECT_EQ(ids_of(reply), c.ids) << c.prefix << " " << Json(c.params).dump();
    }
    // Even without the sort fields, item 11 comes first.
    auto first = photos("SYNO.Foto.Browse.Item", "list", { { "additional", listing_details } })["data"]["list"][0];
    EXPECT_EQ(first["filename"], "harbour.jpg");
    // The cache_key joins the item id and a time with an underscore. The fake's thumbnail details
    // hold it, the unit id and a state for each size.
    EXPECT_EQ(first["additional"]["thumbnail"], (Json { { "cache_key", "11_1700000011" }, { "m", "ready" }, { "preview", "broken" }, { "sm", "ready" }, { "unit_id", 11 }, { "xl", "ready" } }));
    EXPECT_EQ(first["additional"]["resolution"], (Json { { "height", 3024 }, { "width", 4032 } }));
    EXPECT_FALSE(first["additional"].contains("exif"));
    // Offset 2 with limit 1 picks the third item of the order, 13, which is a video.
    auto video = photos("SYNO.Foto.Browse.Item", "list", { { "additional", listing_details }, { "offset", "2" }, { "limit", "1" } })["data"]["list"][0];
    EXPECT_EQ(video["type"], "video");
    EXPECT_EQ(video["additional"]["video_meta"]["video_codec"], "h264");
    // Without details asked, none are given.
    EXPECT_FALSE(photos("SYNO.Foto.Browse.Item", "list")["data"]["list"][0].contains("additional"));
    // An unknown album is refused with 641, not answered with an empty list.
    EXPECT_EQ(error_code_of(photos("SYNO.Foto.Browse.Item", "list", { { "album_id", "999" } })), 641);
}

TEST_F(PhotoDevice, CountsSearchesAndDescribesItems)
{
    // The personal space holds 5 items and the shared space 3.
    EXPECT_EQ(photos("SYNO.Foto.Browse.Item", "count")["data"]["count"], 5);
    EXPECT_EQ(photos("SYNO.FotoTeam.Browse.Item", "count")["data"]["count"], 3);
    struct Case {
        std::string prefix, keyword;
        std::vector<std::int64_t> ids;
    };
    // The search ignores case ("HARBOUR" finds 11) and matches the description ("boats at") and
    // the camera make ("fujifilm"). An empty keyword finds every item, in the list order. "garden"
    // matches only in the shared space.
    for (auto const& c : std::vector<Case> { { "SYNO.Foto.", "HARBOUR", { 11 } }, { "SYNO.Foto.", "hiking", { 12 } },
             { "SYNO.Foto.", "boats at", { 11 } }, { "SYNO.Foto.", "fujifilm", { 11 } }, { "SYNO.Foto.", "", { 11, 12, 13, 15, 14 } },
             { "SYNO.Foto.", "garden", {} }, { "SYNO.FotoTeam.", "garden", { 72 } } }) {
        auto reply = photos(c.prefix + "Search.Filter", "list", { { "keyword", c.keyword }, { "additional", listing_details } }, "2");
        EXPECT_EQ(ids_of(reply), c.ids) << c.prefix << c.keyword;
    }
    auto info = photos("SYNO.Foto.Browse.Item", "get",
        { { "id", "[11]" }, { "additional", R"(["thumbnail","resolution","orientation","exif","video_meta","tag","description"])" } });
    auto additional = info["data"]["list"][0]["additional"];
    EXPECT_EQ(additional["exif"], (Json { { "camera_make", "Fujifilm" }, { "camera_model", "X-T30" }, { "focal_length", "23" }, { "iso", 200 } }));
    EXPECT_EQ(additional["description"], "Boats at dawn");
    // Each space answers only for its own items. A shared id asked of the personal API is 620,
    // "not found".
    EXPECT_EQ(error_code_of(photos("SYNO.Foto.Browse.Item", "get", { { "id", "[71]" } })), 620) << "a shared item is not personal";
    // An unknown API version is refused with 104.
    EXPECT_EQ(error_code_of(photos("SYNO.Foto.Browse.Item", "count", {}, "9")), 104);
}

TEST_F(PhotoDevice, RatesAndDeletesItemsOfOneSpace)
{
    // A shared item is rated through the FotoTeam API, and the rating lands on the shared item.
    EXPECT_TRUE(photos("SYNO.FotoTeam.Browse.Item", "set", { { "id", "[72]" }, { "rating", "4" } }).value("success", false));
    EXPECT_EQ(nas.with_state([](NasState& s) { return s.photos.shared.item(72)->rating; }), 4);
    EXPECT_EQ(error_code_of(photos("SYNO.Foto.Browse.Item", "set", { { "id", "[72]" }, { "rating", "1" } })), 620);
    // A rating of 6 is refused with 101, so ratings end at 5.
    EXPECT_EQ(error_code_of(photos("SYNO.Foto.Browse.Item", "set", { { "id", "[11]" }, { "rating", "6" } })), 101);

    // Deleting 11 and 13 of 5 leaves 3. Album 1, which held 11 and 12, keeps only 12, and the
    // shared space is untouched.
    EXPECT_TRUE(photos("SYNO.Foto.Browse.Item", "delete", { { "id", "[11,13]" } }).value("success", false));
    nas.with_state([](NasState& s) {
        EXPECT_EQ(s.photos.personal.items.size(), 3u);
        EXPECT_EQ(s.photos.personal.album(1)->items, (std::vector<std::int64_t> { 12 })) << "a deleted item leaves its albums";
        EXPECT_EQ(s.photos.shared.items.size(), 3u);
    });
}

TEST_F(PhotoDevice, ManagesPersonalAlbumsAndListsSharedOnes)
{
    auto created = photos("SYNO.Foto.Browse.NormalAlbum", "create", { { "name", "Trip" } });
    ASSERT_TRUE(created.value("success", false)) << created.dump();
    // The new album's id is read from the reply rather than assumed.
    auto id = created["data"]["album"]["id"].get<std::int64_t>();
    auto id_text = std::to_string(id);
    EXPECT_TRUE(photos("SYNO.Foto.Browse.NormalAlbum", "add_item", { { "id", id_text }, { "item", "[15,12]" } }).value("success", false));
    // Renaming takes the id as array text, while adding items took it bare.
    EXPECT_TRUE(photos("SYNO.Foto.Browse.NormalAlbum", "set", { { "id", "[" + id_text + "]" }, { "name", "Trip 2026" } }).value("success", false));
    auto list = photos("SYNO.Foto.Browse.NormalAlbum", "list", { { "offset", "0" }, { "limit", "500" } })["data"]["list"];
    // Two existing albums plus the new one, which comes last.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]["name"], "Trip 2026");
    EXPECT_EQ(list[2]["item_count"], 2);
    // The album holds 15 and 12. Item 12 comes first in the newest-first order, so it is the
    // cover.
    EXPECT_EQ(list[2]["additional"]["thumbnail"]["unit_id"], 12) << "the cover is the newest item";
    // The second album is empty, as the listing of album 2 showed above, so it carries no details
    // at all.
    EXPECT_FALSE(list[1].contains("additional")) << "an empty album has no cover";
    EXPECT_TRUE(photos("SYNO.Foto.Browse.NormalAlbum", "remove_item", { { "id", id_text }, { "item", "[12]" } }).value("success", false));
    EXPECT_EQ(ids_of(photos("SYNO.Foto.Browse.Item", "list", { { "album_id", id_text } })), (std::vector<std::int64_t> { 15 }));
    EXPECT_TRUE(photos("SYNO.Foto.Browse.NormalAlbum", "delete", { { "id", "[" + id_text + "]" } }).value("success", false));
    // After the delete, only the two albums that existed before are left.
    EXPECT_EQ(photos("SYNO.Foto.Browse.NormalAlbum", "list")["data"]["list"].size(), 2u);

    struct Refusal {
        std::string method;
        testing::Params params;
        int code;
    };
    // An empty name is 642, an unknown album 641, a shared item put into a personal album 620, and
    // an item list that is not JSON 101.
    for (auto const& r : std::vector<Refusal> { { "create", { { "name", "" } }, 642 }, { "set", { { "id", "[999]" }, { "name", "x" } }, 641 },
             { "delete", { { "id", "[999]" } }, 641 }, { "add_item", { { "id", "1" }, { "item", "[71]" } }, 620 },
             { "add_item", { { "id", "1" }, { "item", "not a list" } }, 101 } }) {
        EXPECT_EQ(error_code_of(photos("SYNO.Foto.Browse.NormalAlbum", r.method, r.params)), r.code) << r.method;
    }
    EXPECT_EQ(photos("SYNO.FotoTeam.Browse.NormalAlbum", "list")["data"]["list"][0]["name"], "Family");
    // Album edits live in the personal space only.
    EXPECT_EQ(error_code_of(photos("SYNO.FotoTeam.Browse.NormalAlbum", "create", { { "name", "x" } })), 103);
}

// The width and height of a baseline JPEG, from its start-of-frame segment.
std::pair<int, int> jpeg_extent(std::string const& bytes)
{
    // Segments are walked from just past the two start bytes. Each segment is FF, a marker, and a
    // big-endian length that counts itself but not the marker bytes. The loop bound keeps the
    // reads at offsets up to i + 8 inside the data. A byte other than FF, or no start-of-frame
    // segment, gives {0, 0}.
    for (std::size_t i = 2; i + 9 < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) != 0xFF)
            return { 0, 0 };
        auto marker = static_cast<unsigned char>(bytes[i + 1]);
        auto length = (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
        if (marker == 0xC0) {
            auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
            // Start-of-frame holds the length, a precision byte, then the height and the width,
            // two bytes each. For FF C0 00 11 08 00 B4 00 F0 the height is 0x00B4 = 180 and the
            // width 0x00F0 = 240, so {240, 180} is returned.
            return { (at(i + 7) << 8) | at(i + 8), (at(i + 5) << 8) | at(i + 6) };
        }
        // Skips the two marker bytes plus the segment's length to reach the next FF.
        i += 2 + static_cast<std::size_t>(length);
    }
    return { 0, 0 };
}

TEST_F(PhotoDevice, AnswersThumbnailsAsJpegPicturesOfTheAskedSize)
{
    struct Case {
        std::string api, id, cache_key, size;
        std::pair<int, int> extent;
    };
    // Item 11 is landscape, so "sm" is 240 by 180 and "m" 320 by 240. Item 15 is portrait, so "m"
    // is 240 by 320. Shared item 73 at "xl" is 1280 by 720.
    for (auto const& c : std::vector<Case> { { "SYNO.Foto.Thumbnail", "11", "11_1700000011", "sm", { 240, 180 } },
             { "SYNO.Foto.Thumbnail", "11", "11_1700000011", "m", { 320, 240 } },
             { "SYNO.Foto.Thumbnail", "15", "15_1700000015", "m", { 240, 320 } },
             { "SYNO.FotoTeam.Thumbnail", "73", "73_1700000073", "xl", { 1280, 720 } } }) {
        auto reply = client.get("entry.cgi", { { "api", c.api }, { "version", "2" }, { "method", "get" }, { "id", c.id }, { "cache_key", c.cache_key }, { "size", c.size }, { "type", "unit" } });
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 200);
        ASSERT_GT(reply->body.size(), 100u);
        // The body starts with the JPEG start marker and ends with its end marker, FF D9.
        EXPECT_EQ(reply->body.substr(0, 3), "\xFF\xD8\xFF");
        EXPECT_EQ(reply->body.substr(reply->body.size() - 2), "\xFF\xD9");
        EXPECT_EQ(jpeg_extent(reply->body), c.extent) << c.id << " " << c.size;
    }
    // Fields already in params are kept by merge, so each call overrides one field of an otherwise
    // valid request.
    auto refused = [&](testing::Params params) {
        params.merge(testing::Params { { "api", "SYNO.Foto.Thumbnail" }, { "version", "2" }, { "method", "get" }, { "id", "11" },
            { "cache_key", "11_1700000011" }, { "size", "m" }, { "type", "unit" } });
        return error_code_of(client.call("entry.cgi", params));
    };
    EXPECT_EQ(refused({ { "cache_key", "11_1" } }), 101);
    // The device refuses an upper-case size.
    EXPECT_EQ(refused({ { "size", "M" } }), 101);
    EXPECT_EQ(refused({ { "id", "71" } }), 620);
    // Clearing the token while keeping the session id makes the next request carry the session
    // alone.
    client.set_session(client.sid(), "");
    EXPECT_EQ(refused({}), 119) << "the session's anti-forgery token is required";
}

TEST(PhotoPictures, AreTheSameForOneSeedAndDifferForAnother)
{
    auto a = photos::jpeg_picture({ 7, 64, 48 });
    // The same seed and extent give identical bytes, and another seed gives others.
    EXPECT_EQ(a, photos::jpeg_picture({ 7, 64, 48 }));
    EXPECT_NE(a, photos::jpeg_picture({ 8, 64, 48 }));
    // An "xl" thumbnail of a 300 by 200 picture stays 300 by 200.
    EXPECT_EQ(photos::thumbnail_extent("xl", 300, 200), (std::pair { 300, 200 })) << "never enlarged";
}

// Downloads are accepted with the session id and no token. One id gives the file itself and
// several give a ZIP archive holding the files by name.
TEST_F(PhotoDevice, DownloadsOneFileOrAnArchiveWithTheSessionIdAlone)
{
    client.set_session(client.sid(), ""); // a URL opened by a browser carries no token
    auto one = client.get("entry.cgi", { { "api", "SYNO.Foto.Download" }, { "version", "2" }, { "method", "download" }, { "unit_id", "[12]" } });
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->body.substr(0, 3), "\xFF\xD8\xFF");
    auto several = client.get("entry.cgi", { { "api", "SYNO.FotoTeam.Download" }, { "version", "2" }, { "method", "download" }, { "unit_id", "[71,72]" } });
    ASSERT_TRUE(several.has_value());
    EXPECT_EQ(several->body.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_NE(several->body.find("garden.jpg"), std::string::npos);
    // A shared item asked of the personal download API is refused with 620.
    EXPECT_EQ(error_code_of(client.call("entry.cgi", { { "api", "SYNO.Foto.Download" }, { "version", "2" }, { "method", "download" }, { "unit_id", "[71]" } })), 620);
}

TEST_F(PhotoDevice, SharesItemsWithAPassphraseLink)
{
    auto reply = photos("SYNO.Foto.Sharing.Passphrase", "set", { { "item_id", "[11,12]" } });
    ASSERT_TRUE(reply.value("success", false)) << reply.dump();
    auto passphrase = reply["data"]["passphrase"].get<std::string>();
    // The link is the device's HTTPS address, then "/mo/sharing/", then the passphrase.
    EXPECT_EQ(reply["data"]["link"], nas.https_url() + "/mo/sharing/" + passphrase);
    nas.with_state([&](NasState& s) {
        ASSERT_EQ(s.photos.shares.size(), 1u);
        EXPECT_EQ(s.photos.shares[0].item_ids, (std::vector<std::int64_t> { 11, 12 }));
        // Switches the fake's reply mode for the calls after this one, so the next reply carries
        // no link.
        s.photos.share_reply = photos::ShareReply::PassphraseOnly;
    });
    EXPECT_FALSE(photos("SYNO.FotoTeam.Sharing.Passphrase", "set", { { "item_id", "[71]" } })["data"].contains("link"));
    EXPECT_EQ(error_code_of(photos("SYNO.Foto.Sharing.Passphrase", "set", { { "item_id", "[71]" } })), 620);
}

// The demo's timeline starts at the last days, whenever it runs; nothing lies ahead.
TEST(PhotoDemo, ItsTimesAreRecent)
{
    // Each time in the demo is compared with the moment the test runs, so the checks hold on any
    // day.
    auto const now = static_cast<std::int64_t>(std::time(nullptr));
    auto state = demo_state();
    for (auto const* space : { &state.photos.personal, &state.photos.shared }) {
        std::int64_t newest = 0;
        for (auto const& item : space->items) {
            EXPECT_LT(item.time, now) << item.filename;
            newest = std::max(newest, item.time);
        }
        // The newest item of each space is less than seven days old; 86,400 is the number of
        // seconds in a day.
        EXPECT_GT(newest, now - 7 * 86'400);
        for (auto const& album : space->albums)
            EXPECT_LT(album.create_time, now) << album.name;
    }
}

TEST(PhotoDemo, HasALibraryInBothSpaces)
{
    auto state = demo_state();
    EXPECT_GE(state.photos.personal.items.size(), 60u);
    EXPECT_GE(state.photos.shared.items.size(), 10u);
    EXPECT_GE(state.photos.personal.albums.size(), 3u);
    // Every id an album names must be an item of the personal space.
    for (auto const& album : state.photos.personal.albums) {
        for (auto id : album.items)
            EXPECT_NE(state.photos.personal.item(id), nullptr) << album.name << " names " << id;
    }
}

}
}
