// What the media commands ask of the device, from their inputs alone: the library
// rules by extension, the scan's folder listing and the thumbnail URL.

#include "media/requests.h"

#include <gtest/gtest.h>

namespace tarvelo::media {
namespace {

// Each name goes through extension_of and then in_library for both libraries. A name with no dot
// is its own extension ("mp4" counts as video), and only the last dot counts ("clip.mp4.part"
// gives "part", which is in neither library).
TEST(MediaExtensions, NameRulesDecideTheLibrary)
{
    struct Case {
        char const* name;
        bool video;
        bool audio;
    };
    Case const cases[] = {
        { "MOVIE.MKV", true, false },
        { "clip.Mp4", true, false },
        { ".mp4", true, false },
        { "mp4", true, false }, // no dot: the whole name is the extension
        { "archive.tar.gz", false, false },
        { "clip.mp4.part", false, false },
        { "Song.FLAC", false, true },
        { "night.ts", true, false },
        { "voice.opus", false, true },
        { "", false, false },
        { "trailing.", false, false },
    };
    for (auto const& c : cases) {
        // The extension is computed once and checked against both libraries, so a name that
        // belongs to neither, such as "" or "trailing.", must fail both checks.
        auto extension = extension_of(c.name);
        EXPECT_EQ(in_library(extension, Library::Video), c.video) << c.name;
        EXPECT_EQ(in_library(extension, Library::Audio), c.audio) << c.name;
    }
    // The extension comes back in lower case, which is why "MOVIE.MKV" and "clip.Mp4" still match.
    EXPECT_EQ(extension_of("Song.FLAC"), "flac");
}

TEST(MediaRequests, BuildTheirRequestExactly)
{
    struct Case {
        char const* label;
        DsmRequest built;
        DsmRequest expected;
    };
    // The additional fields are one JSON array string compared verbatim, so their order is part of
    // the request.
    auto const scan_fields = R"(["size","time","type","perm","owner","real_path"])";
    Case const cases[] = {
        { "scan listing", folder_listing("/video/a b", 2000),
            { "entry.cgi",
                { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list" }, { "folder_path", "/video/a b" },
                    { "offset", "0" }, { "limit", "2000" }, { "sort_by", "name" }, { "sort_direction", "asc" }, { "additional", scan_fields } },
                Effect::Reads, Verb::Get } },
        { "scan listing, empty folder, no entries", folder_listing("", 0),
            { "entry.cgi",
                { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list" }, { "folder_path", "" },
                    { "offset", "0" }, { "limit", "0" }, { "sort_by", "name" }, { "sort_direction", "asc" }, { "additional", scan_fields } },
                Effect::Reads, Verb::Get } },
    };
    // Equality covers the script, every parameter, the effect and the verb, and the folder path
    // "/video/a b" stays raw here.
    for (auto const& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.label;
}

// The path and size are percent-encoded into the URL: '/' becomes %2F, ' ' becomes %20, '&'
// becomes %26 and '+' becomes %2B. A device with no session id still ends with an empty _sid.
TEST(MediaUrls, CarryThePercentEncodedPathAndTheSessionId)
{
    struct Case {
        // The third field chooses https (port 5001 case) over http, and the last is the optional
        // session id.
        DeviceAddress device;
        char const* path;
        char const* size;
        char const* expected;
    };
    Case const cases[] = {
        { { "nas.local", 5001, true, "S1D" }, "/video/a b&c.jpg", "medium",
            "https://nas.local:5001/webapi/entry.cgi?api=SYNO.FileStation.Thumb&version=2&method=get&path=%2Fvideo%2Fa%20b%26c.jpg&size=medium&_sid=S1D" },
        { { "nas.local", 5001, true, "S1D" }, "", "small x",
            "https://nas.local:5001/webapi/entry.cgi?api=SYNO.FileStation.Thumb&version=2&method=get&path=&size=small%20x&_sid=S1D" },
        { { "10.0.0.2", 5000, false, std::nullopt }, "/music/x+y.jpg", "medium",
            "http://10.0.0.2:5000/webapi/entry.cgi?api=SYNO.FileStation.Thumb&version=2&method=get&path=%2Fmusic%2Fx%2By.jpg&size=medium&_sid=" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(thumbnail_url(c.device, c.path, c.size), c.expected) << c.path;
}

}
}
