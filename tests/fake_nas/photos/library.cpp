/*
 * Builds the fake photo library's items and its two stock libraries, and finds items and albums by
 * id. make_item fills an item's derived fields (size, cache stamp, video extent) from its id and
 * type. default_library and demo_library then set extra fields on each item and list each album's
 * members by item id. Space lookups return pointers into the space's vectors, and the handlers use
 * them to read and edit items in place.
 */
#include "fake_nas/photos/library.h"

#include <array>
#include <ctime>

namespace tarvelo::fake::photos {

std::string Item::cache_key() const
{
    // Item 11 with the stamp make_item gives it, 1'700'000'011, yields "11_1700000011"; changing
    // cache_stamp changes the key.
    return std::to_string(id) + "_" + std::to_string(cache_stamp);
}

std::uint32_t Item::picture_seed() const
{
    // A nonzero seed wins; otherwise id 11 gives 11 * 7919 + 17 = 87126. The product is taken in
    // 64 bits and then cut to 32 bits.
    return seed ? seed : static_cast<std::uint32_t>(id * 7919 + 17);
}

Item* Space::item(std::int64_t id)
{
    // Linear scan that returns the first match; the pointer stays valid only until the vector is
    // resized or an element is erased.
    for (auto& item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

Album* Space::album(std::int64_t id)
{
    for (auto& album : albums) {
        if (album.id == id)
            return &album;
    }
    return nullptr;
}

Item make_item(std::int64_t id, std::string filename, std::int64_t time, std::string type)
{
    Item item;
    item.id = id;
    item.filename = std::move(filename);
    item.time = time;
    item.type = std::move(type);
    // Size spread by id: id 11 gives 1'200'000 + 1'152'019 % 3'400'000 = 2'352'019 bytes, and a
    // video is then twelve times that.
    item.filesize = 1'200'000 + (id * 104'729) % 3'400'000;
    item.cache_stamp = 1'700'000'000 + id;
    // Only the literal type "video" gets the 1920 x 1080 extent; other types keep the Item
    // defaults of 4032 x 3024.
    if (item.type == "video") {
        item.width = 1920;
        item.height = 1080;
        item.filesize *= 12;
    }
    return item;
}

Library default_library()
{
    Library library;
    auto& personal = library.personal;
    personal.items = {
        make_item(11, "harbour.jpg", 1'765'000'000),
        make_item(12, "ridge-walk.jpg", 1'764'000'000),
        make_item(13, "sea-kayak.mp4", 1'763'000'000, "video"),
        make_item(14, "old-scan.jpg", 0),
        make_item(15, "meadow.jpg", 1'730'000'000),
    };
    // Edits by index follow the list order above: index 0 is id 11, 1 is id 12 and 4 is id 15.
    personal.items[0].camera_make = "Fujifilm";
    personal.items[0].camera_model = "X-T30";
    personal.items[0].focal_length = 23.0;
    personal.items[0].iso = 200;
    personal.items[0].description = "Boats at dawn";
    personal.items[1].rating = 3;
    personal.items[1].tags = { "hiking" };
    personal.items[4].width = 3024;
    personal.items[4].height = 4032;
    // Fields in member order: id, name, item ids, create time, owner user id and passphrase;
    // album_of reports an empty passphrase as not shared.
    personal.albums = {
        { 1, "Summer", { 11, 12 }, 1'765'100'000, 1, "" },
        { 2, "Empty album", {}, 1'765'200'000, 1, "" },
    };
    library.shared.items = {
        make_item(71, "family-dinner.jpg", 1'762'000'000),
        make_item(72, "garden.jpg", 1'761'000'000),
        make_item(73, "birthday.mp4", 1'760'000'000, "video"),
    };
    // The shared album's owner is 0, unlike the personal albums' 1, and its ids name items of the
    // shared space.
    library.shared.albums = { { 7, "Family", { 71, 73 }, 1'762'100'000, 0, "" } };
    return library;
}

Library demo_library()
{
    Library library;
    // Taken times walk back from yesterday, a few days apart, so the timeline shows
    // many recent months whenever the demo runs.
    auto const now = static_cast<std::int64_t>(std::time(nullptr));
    static constexpr std::array<char const*, 12> places { "lakeside", "summit", "old-town", "harbour", "forest-path", "dunes",
        "vineyard", "glacier", "market", "bridge", "meadow", "lighthouse" };
    static constexpr std::array<std::array<char const*, 2>, 4> cameras { { { "Fujifilm", "X-T30" }, { "Sony", "ILCE-7M3" },
        { "Apple", "iPhone 15 Pro" }, { "Canon", "EOS R6" } } };
    std::int64_t time = now - 86'400;
    // 64 items with ids 1001 to 1064; i also indexes places and cameras cyclically.
    for (int i = 0; i < 64; ++i) {
        auto id = 1001 + static_cast<std::int64_t>(i);
        // Videos fall at i = 4, 13, 22, 31, 40, 49 and 58, seven in all, and they get no camera
        // details.
        bool video = i % 9 == 4;
        // For example, i = 0 gives "lakeside-2026-100" and i = 32 gives "market-2025-132".
        auto name = std::string(places[i % places.size()]) + "-" + std::to_string(2026 - i / 32) + "-" + std::to_string(100 + i);
        auto item = make_item(id, name + (video ? ".mp4" : ".jpg"), time, video ? "video" : "photo");
        auto const& camera = cameras[i % cameras.size()];
        if (!video) {
            item.camera_make = camera[0];
            item.camera_model = camera[1];
            // i = 1 gives 25 mm; iso cycles through 100, 200, 400 and 800.
            item.focal_length = 18.0 + (i * 7) % 60;
            item.iso = 100 << (i % 4);
        }
        // Since i % 5 is 0 here, items 0, 5, 10 and so on all get rating 1.
        if (i % 5 == 0)
            item.rating = 1 + i % 5;
        if (i % 4 == 1) {
            item.width = 3024;
            item.height = 4032;
        }
        if (i % 7 == 0)
            item.description = "A day at the " + std::string(places[i % places.size()]);
        item.tags = { places[i % places.size()] };
        library.personal.items.push_back(std::move(item));
        // Each step back is 3 to 13 days: i = 0 moves 3 days, i = 1 moves eight and i = 2 moves
        // thirteen.
        time -= 86'400 * (3 + (i * 5) % 11);
    }
    constexpr std::int64_t week = 7 * 86'400;
    // Album ids refer to the items above: 1002 is i = 1 and 1024 is i = 23.
    library.personal.albums = {
        { 1, "Mountains", { 1002, 1008, 1014, 1020 }, now - 2 * week, 1, "" },
        { 2, "Coast", { 1004, 1006, 1012, 1016, 1024, 1028 }, now - 4 * week, 1, "" },
        { 3, "Favourites", { 1001, 1006, 1011 }, now - 6 * week, 1, "" },
        { 4, "To sort", {}, now - 8 * week, 1, "" },
    };
    time = now - 4 * 86'400;
    static constexpr std::array<char const*, 6> family { "family-dinner", "garden", "birthday", "picnic", "snow-day", "beach" };
    for (int i = 0; i < 14; ++i) {
        auto id = 5001 + static_cast<std::int64_t>(i);
        // Shared videos fall at i = 2, 7 and 12; shared items belong to owner 0 and spread over
        // folders 40 to 42.
        bool video = i % 5 == 2;
        auto item = make_item(id, std::string(family[i % family.size()]) + "-" + std::to_string(i + 1) + (video ? ".mp4" : ".jpg"), time,
            video ? "video" : "photo");
        item.owner_user_id = 0;
        item.folder_id = 40 + i % 3;
        library.shared.items.push_back(std::move(item));
        time -= 86'400 * (6 + i % 9);
    }
    library.shared.albums = { { 9, "Family", { 5001, 5003, 5004, 5007 }, now - 3 * week, 0, "" } };
    return library;
}

}
