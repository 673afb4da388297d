// The media commands that hand out a device URL or answer a device file as a data URL.

#include "base/base64.h"
#include "support/signed_in_device.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

using testing_support::command;
using testing_support::SignedInDevice;

TEST(MediaFetches, AnswerTheFileAsADataUrlOrTheFailureWithItsStatus)
{
    SignedInDevice device;
    device.nas.with_state([](fake::NasState& state) {
        // The bytes hold a NUL, so the string is built with an explicit length of nine; without it
        // the constructor would stop at the zero byte and store only "PNG".
        state.file_station.files.add_file("/photo/cover.png", 0, std::string("PNG\0bytes", 9));
        state.file_station.files.add_file("/video/clip.mp4", 0, "not really a film");
    });

    // `command` picks the handler by name and runs it with the arguments and the signed-in state;
    // the answer converts to true on success and carries the failure text in error().
    auto thumbnail = command("media_get_thumbnail_url")({ { "path", "/photo/cover.png" } }, device.state);
    ASSERT_TRUE(thumbnail) << thumbnail.error();
    // The whole thumbnail body, NUL byte included, comes back base64-encoded behind a png data-URL
    // prefix.
    EXPECT_EQ(thumbnail->json(), Json("data:image/png;base64," + base64::encode(std::string("PNG\0bytes", 9))));
    auto sent = device.nas.requests_for("SYNO.FileStation.Thumb");
    ASSERT_EQ(sent.size(), 1u);
    // No size was passed, so the command asks the device for "medium", and it signs the request
    // with the sid from sign-in.
    EXPECT_EQ(sent[0].param("size"), "medium");
    EXPECT_EQ(sent[0].param("_sid"), device.sid);

    auto whole = command("media_proxy_stream")({ { "path", "/video/clip.mp4" } }, device.state);
    ASSERT_TRUE(whole) << whole.error();
    // Only the suffix is checked, so this test does not fix which content type the download answer
    // gets.
    EXPECT_TRUE(whole->json().get<std::string>().ends_with(";base64," + base64::encode("not really a film"))) << whole->dump();

    // The scripted fault makes the next Thumb request answer 404; the failure text is the status
    // code and phrase, and the body "gone" does not appear in it.
    device.nas.script(fake::Fault::http_status("SYNO.FileStation.Thumb", 404, "gone"));
    EXPECT_EQ(command("media_get_thumbnail_url")({ { "path", "/photo/cover.png" } }, device.state),
        std::unexpected(std::string("Thumbnail fetch failed: 404 Not Found")));
    // 599 has no standard phrase, so the text carries the unknown-status placeholder.
    device.nas.script(fake::Fault::http_status("SYNO.FileStation.Download", 599, "odd"));
    EXPECT_EQ(command("media_proxy_stream")({ { "path", "/video/clip.mp4" } }, device.state),
        std::unexpected(std::string("Download failed: 599 <unknown status code>")));
    // Neither the answers nor the failures leave anything queued on the session.
    EXPECT_EQ(device.state.session->queue_length(), 0u);
}

TEST(MediaStreamUrl, IsTheFileStationDownloadUrlAndSendsNothing)
{
    SignedInDevice device;
    auto stream = command("media_get_stream_url")({ { "path", "/video/a b&c.mp4" } }, device.state);
    auto download = command("file_download_url")({ { "path", "/video/a b&c.mp4" } }, device.state);
    ASSERT_TRUE(stream && download);
    EXPECT_EQ(stream->json(), download->json());
    // The path is percent-encoded, "/" included: the blank becomes %20 and "&" becomes %26, so the
    // path cannot split the query.
    EXPECT_EQ(stream->json(), Json(device.nas.https_url() + "/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download"
                                                            "&path=%2Fvideo%2Fa%20b%26c.mp4&_sid="
                                  + device.sid));
    // Building the URL sends nothing to the device; the page fetches it itself.
    EXPECT_TRUE(device.nas.requests().empty());
}

}
}
