// Extensions, device URLs, content types, data URLs and status texts of the media
// commands and the proxy.

#include "media/media_requests.h"

#include <gtest/gtest.h>

namespace tarvelo::media {
namespace {

TEST(MediaExtensions, NameRulesDecideTheLibrary)
{
    struct Case {
        char const* name;
        bool video;
        bool audio;
    };
    // The extension is what follows the last dot, compared without regard to case, so
    // "clip.mp4.part" gives "part" and "trailing." gives an empty extension; both are in neither
    // library.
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
        auto extension = extension_of(c.name);
        EXPECT_EQ(in_library(extension, Library::Video), c.video) << c.name;
        EXPECT_EQ(in_library(extension, Library::Audio), c.audio) << c.name;
    }
    // The extension comes back lower-cased.
    EXPECT_EQ(extension_of("Song.FLAC"), "flac");
}

TEST(MediaUrls, CarryThePercentEncodedPathAndTheSessionId)
{
    DeviceAddress device { true, "nas.local", 5001, "S1D" };
    // Every reserved character of the path is encoded, "/" included, and the size value is encoded
    // too.
    EXPECT_EQ(thumbnail_url(device, "/video/a b&c.jpg", "medium"),
        "https://nas.local:5001/webapi/entry.cgi?api=SYNO.FileStation.Thumb&version=2&method=get&path=%2Fvideo%2Fa%20b%26c.jpg&size=medium&_sid=S1D");
    // A false first field gives http, and an empty sid still leaves an empty "_sid=" parameter;
    // "+" becomes %2B so that it is not read back as a blank.
    EXPECT_EQ(download_url(DeviceAddress { false, "10.0.0.2", 5000, "" }, "/music/x+y.mp3"),
        "http://10.0.0.2:5000/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=%2Fmusic%2Fx%2By.mp3&_sid=");
    // An empty path gives an empty "path=" rather than dropping the parameter.
    EXPECT_EQ(thumbnail_url(device, "", "small x"),
        "https://nas.local:5001/webapi/entry.cgi?api=SYNO.FileStation.Thumb&version=2&method=get&path=&size=small%20x&_sid=S1D");
}

TEST(MediaContentType, VisibleAsciiOnlyElseTheDefault)
{
    struct Case {
        http::Headers headers;
        char const* expected;
    };
    // The header name matches regardless of case. An empty value is answered as given, not
    // replaced by the default, and a tab is kept; a value with a byte outside ASCII, such as the
    // UTF-8 é, falls back to the default, as does a missing Content-Type.
    Case const cases[] = {
        { {}, "image/jpeg" },
        { { { "content-type", "image/png" } }, "image/png" },
        { { { "Content-Type", "" } }, "" },
        { { { "Content-Type", "text/html; charset=utf-8" } }, "text/html; charset=utf-8" },
        { { { "Content-Type", "a\tb" } }, "a\tb" },
        { { { "Content-Type", "caf\xC3\xA9" } }, "image/jpeg" },
        { { { "X-Other", "text/plain" } }, "image/jpeg" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(content_type_of(c.headers, "image/jpeg"), c.expected);
}

TEST(MediaDataUrl, TypeAndPaddedBase64)
{
    // Two bytes encode to three characters and one "=" of padding.
    EXPECT_EQ(data_url("image/jpeg", "ab"), "data:image/jpeg;base64,YWI=");
    // An empty type and an empty body still give the full prefix.
    EXPECT_EQ(data_url("", ""), "data:;base64,");
}

TEST(MediaStatusText, CodeAndStandardPhrase)
{
    EXPECT_EQ(status_text(404), "404 Not Found");
    EXPECT_EQ(status_text(500), "500 Internal Server Error");
    // A code without a standard phrase keeps its number and gets the placeholder text.
    EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

}
}
