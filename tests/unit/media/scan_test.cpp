// The library walk against the fake device: order, extensions, records, skips and
// failures.

#include "media/scan.h"
#include "support/signed_in_device.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tarvelo::media {
namespace {

using testing_support::SignedInDevice;

// The folders the scan listed, in the order it listed them.
std::vector<std::string> listed_folders(SignedInDevice const& device)
{
    std::vector<std::string> folders;
    for (auto const& request : device.nas.requests_for("SYNO.FileStation.List"))
        folders.push_back(request.param("folder_path"));
    return folders;
}

std::vector<std::string> names_of(Json const& records)
{
    std::vector<std::string> names;
    for (auto const& record : records)
        names.push_back(record["name"].is_string() ? record["name"].get<std::string>() : "(null)");
    return names;
}

TEST(MediaScan, WalksDepthFirstFromTheLastNamedFolder)
{
    SignedInDevice device;
    device.nas.with_state([](fake::NasState& state) {
        state.file_station.files.add_folder("/lib/A");
        state.file_station.files.add_file("/lib/b.mkv", 10);
        state.file_station.files.add_file("/lib/C/d.avi", 20);
        state.file_station.files.add_file("/lib/A/e.mp4", 30);
        state.file_station.files.add_file("/lib/A/Deep/f.webm", 40);
        state.file_station.files.add_folder("/lib/holiday.mp4"); // a folder is never a record
        state.file_station.files.add_file("/lib/notes.txt", 5);
    });
    auto reply = scan_library(device.session(), "/lib", Library::Video);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(names_of((*reply)["videos"]), (std::vector<std::string> { "b.mkv", "d.avi", "e.mp4", "f.webm" }));
    std::vector<std::string> folders;
    for (auto const& record : (*reply)["videos"])
        folders.push_back(record["folder"]);
    EXPECT_EQ(folders, (std::vector<std::string> { "/lib", "/lib/C", "/lib/A", "/lib/A/Deep" }));
    EXPECT_EQ(listed_folders(device), (std::vector<std::string> { "/lib", "/lib/holiday.mp4", "/lib/C", "/lib/A", "/lib/A/Deep" }));
    EXPECT_EQ((*reply)["total"], 4);
    EXPECT_EQ(reply->dump().substr(0, 28), R"({"success":true,"total":4,"v)");

    auto const& first = (*reply)["videos"][0];
    EXPECT_EQ(first.dump().substr(0, 10), R"({"folder":)");
    EXPECT_EQ(first["size"], 10);
    EXPECT_TRUE(first["mtime"].is_number());
    EXPECT_EQ(first["path"], "/lib/b.mkv");

    auto const request = device.nas.requests_for("SYNO.FileStation.List").front();
    EXPECT_EQ(request.param("offset"), "0");
    EXPECT_EQ(request.param("limit"), "2000");
    EXPECT_EQ(request.param("sort_by"), "name");
    EXPECT_EQ(request.param("sort_direction"), "asc");
    EXPECT_EQ(request.param("additional"), R"(["size","time","type","perm","owner","real_path"])");
}

TEST(MediaScan, AudioRecordsCarryTheExtensionAndKeysComeSorted)
{
    SignedInDevice device;
    device.nas.with_state([](fake::NasState& state) {
        state.file_station.files.add_file("/tunes/Song.FLAC", 7);
        state.file_station.files.add_file("/tunes/clip.mp4", 7);
        state.file_station.files.add_file("/tunes/Sub/b.opus", 7);
    });
    auto reply = scan_library(device.session(), "/tunes", Library::Audio);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->dump().substr(0, 9), R"({"files":)");
    EXPECT_EQ((*reply)["total"], 2);
    auto const& song = (*reply)["files"][0];
    EXPECT_EQ(song.dump().substr(0, 14), R"({"ext":"flac",)");
    EXPECT_EQ(song["name"], "Song.FLAC");
    EXPECT_EQ((*reply)["files"][1]["ext"], "opus");
}

TEST(MediaScan, SeesOnlyTheFirst2000EntriesOfAFolder)
{
    SignedInDevice device;
    device.nas.with_state([](fake::NasState& state) {
        for (int i = 0; i < 2500; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/big/f%04d.%s", i, i % 2 ? "mp3" : "txt");
            state.file_station.files.add_file(name, 1);
        }
    });
    auto reply = scan_library(device.session(), "/big", Library::Audio);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ((*reply)["total"], 1000);
    EXPECT_EQ((*reply)["files"].back()["name"], "f1999.mp3");
}

TEST(MediaScan, EntriesWithoutDetailsGiveNulls)
{
    SignedInDevice device;
    device.nas.handle("SYNO.FileStation.List", "list", [](fake::Call& call) {
        if (call.param("folder_path") != "/x")
            return fake::fail(408);
        return fake::ok({ { "files", { { { "name", "bare.mp4" } }, { { "isdir", "true" }, { "name", "odd.mkv" }, { "path", "/x/odd.mkv" } }, { { "isdir", true } } } },
            { "offset", 0 }, { "total", 3 } });
    });
    auto reply = scan_library(device.session(), "/x", Library::Video);
    ASSERT_TRUE(reply) << reply.error();
    auto const& videos = (*reply)["videos"];
    ASSERT_EQ(videos.size(), 2u); // "isdir" that is not the boolean true counts as a file
    EXPECT_TRUE(videos[0]["size"].is_null());
    EXPECT_TRUE(videos[0]["mtime"].is_null());
    EXPECT_TRUE(videos[0]["path"].is_null());
    // The directory without a path is listed as the empty path, once.
    EXPECT_EQ(listed_folders(device), (std::vector<std::string> { "/x", "" }));
}

TEST(MediaScan, AFolderCycleIsListedOnce)
{
    SignedInDevice device;
    std::atomic<int> listings = 0; // counted on the device's thread
    device.nas.handle("SYNO.FileStation.List", "list", [&listings](fake::Call& call) {
        ++listings;
        auto folder = call.param("folder_path");
        // Every folder holds a file and claims itself and its parent as subfolders.
        return fake::ok({ { "files", { { { "isdir", true }, { "name", "self" }, { "path", folder } }, { { "isdir", true }, { "name", "loop" }, { "path", "/loop/inner" } }, { { "isdir", false }, { "name", "x.mp3" }, { "path", folder + "/x.mp3" } } } },
            { "offset", 0 }, { "total", 3 } });
    });
    auto reply = scan_library(device.session(), "/loop", Library::Audio);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(listings.load(), 2);
    EXPECT_EQ((*reply)["total"], 2);
}

// The endless tree answers 1000 listings, then the device knows none of its folders
// (a scan without a guard ends there, with 1000 records).
constexpr int endless_listings = 1000;

TEST(MediaScan, ALinkToAParentIsNotFollowedPastItsRealPath)
{
    SignedInDevice device;
    device.nas.script(fake::Fault::endless_tree(true).repeat(endless_listings));
    auto reply = scan_library(device.session(), "/video/a", Library::Video);
    ASSERT_TRUE(reply) << reply.error();
    // /video/a/l is where /video/a really is; /video/a/l/l, seen to be that folder
    // again, is not listed.
    EXPECT_EQ(listed_folders(device), (std::vector<std::string> { "/video/a", "/video/a/l" }));
    EXPECT_EQ((*reply)["total"], 2);
}

// A bound ends the walk, not the answer: every file found until then is answered, and
// the stop is named beside them.
TEST(MediaScan, AnEndlessTreeEndsTheScanAtABoundWithWhatItFound)
{
    struct Case {
        char const* name;
        Library library;
        ScanBounds bounds;
        std::string stopped;
        std::size_t listings;
        std::size_t records;
    };
    Case const cases[] = {
        { "default depth", Library::Video, {}, "Scan stopped: the folder tree is deeper than 64 levels", 65, 65 },
        { "folder count", Library::Video, { .depth = 5000, .folders = 50 }, "Scan stopped: the folder tree holds more than 50 folders", 50, 50 },
        { "depth, music", Library::Audio, { .depth = 3 }, "Scan stopped: the folder tree is deeper than 3 levels", 4, 0 },
    };
    for (auto const& example : cases) {
        SignedInDevice device;
        device.nas.script(fake::Fault::endless_tree(false).repeat(endless_listings));
        // Every folder of the endless tree holds one clip.mp4: a video, no track.
        auto reply = scan_library(device.session(), "/video", example.library, example.bounds);
        ASSERT_TRUE(reply) << example.name << ": " << reply.error();
        EXPECT_EQ(listed_folders(device).size(), example.listings) << example.name;
        auto const& records = (*reply)[example.library == Library::Video ? "videos" : "files"];
        ASSERT_TRUE(records.is_array()) << example.name;
        EXPECT_EQ(records.size(), example.records) << example.name;
        EXPECT_EQ((*reply)["total"], example.records) << example.name;
        EXPECT_EQ((*reply)["stopped"], example.stopped) << example.name;
        EXPECT_EQ((*reply)["success"], true) << example.name;
    }
}

// A large real library: 101 artists of 101 albums each, 10,303 folders in all, every
// album with one track. It is scanned whole, with nothing named as a stop.
TEST(MediaScan, ALibraryOfTenThousandFoldersIsScannedWhole)
{
    constexpr int side = 101;
    SignedInDevice device;
    device.nas.with_state([](fake::NasState& state) {
        for (int artist = 0; artist < side; ++artist) {
            for (int album = 0; album < side; ++album)
                state.file_station.files.add_file("/music/" + std::to_string(artist) + "/" + std::to_string(album) + "/t.flac", 1);
        }
    });
    auto reply = scan_library(device.session(), "/music", Library::Audio);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ((*reply)["total"], side * side);
    EXPECT_FALSE(reply->contains("stopped")) << (*reply)["stopped"];
    EXPECT_EQ(listed_folders(device).size(), 1u + side + side * side);
}

TEST(MediaScan, RefusedFoldersAreSkippedAndTransportFailuresEndTheScan)
{
    SignedInDevice device;
    device.nas.with_state([](fake::NasState& state) {
        for (auto folder : { "/t/a", "/t/b", "/t/c", "/t/d", "/t/e" })
            state.file_station.files.add_file(std::string(folder) + "/x.mp4", 1);
    });
    // The second listing is refused: its folder is skipped and the walk goes on.
    device.nas.script(fake::Fault::delayed("SYNO.FileStation.List", std::chrono::milliseconds(0)));
    device.nas.script(fake::Fault::error("SYNO.FileStation.List", 408));
    auto reply = scan_library(device.session(), "/t", Library::Video);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ((*reply)["total"], 4);

    // The fifth listing fails in transport: nothing of the walk is answered.
    device.nas.clear_faults();
    device.nas.script(fake::Fault::delayed("SYNO.FileStation.List", std::chrono::milliseconds(0)).repeat(4));
    device.nas.script(fake::Fault::close("SYNO.FileStation.List").repeat(2));
    auto failed = scan_library(device.session(), "/t", Library::Video);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("Network error: ")) << failed.error();
}

TEST(MediaScan, EmptyPathRefusedAnswersNothingFound)
{
    SignedInDevice device;
    auto reply = scan_library(device.session(), "", Library::Video);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->dump(), R"({"success":true,"total":0,"videos":[]})");
    EXPECT_EQ(listed_folders(device), (std::vector<std::string> { "" }));
}

}
}
