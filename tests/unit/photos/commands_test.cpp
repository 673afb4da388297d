// The photo commands against the fake device: what each one sends (checked at the
// device's record of the request), in both spaces, and what it answers.

#include "fake_nas/photos/library.h"
#include "command/app_state.h"
#include "command/command.h"
#include "support/patience.h"
#include "support/signed_in_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace tarvelo {
namespace {

using testing_support::SignedInDevice;

CommandResult run(std::string_view name, Json const& args, AppState& state)
{
    return testing_support::run_command(name, args, state);
}

std::string const listing = R"(["thumbnail","resolution","orientation","video_convert","video_meta"])";

std::map<std::string, std::string> without_session(std::map<std::string, std::string> fields)
{
    fields.erase("_sid");
    return fields;
}

// Each case runs one command on the same signed-in device, so effects carry from case to case:
// album 1 is renamed, item 12 is rated, a shared item and album 2 are deleted. The cases pin the
// rules in the sent form: "shared": true switches the API to the SYNO.FotoTeam family, a null
// "shared" or "album_id" sends the same as leaving it out, a name is trimmed, and most ids go as
// JSON array text ("[1]") while add_item and remove_item send the album id bare ("1").
TEST(PhotoCommands, SendOnePostOfTheirFieldsToTheSpaceTheyName)
{
    SignedInDevice device;
    struct Case {
        std::string command;
        Json args;
        std::map<std::string, std::string> fields;
    };
    // Worked examples: photo_set_rating with rating 7 is sent as "5"; photo_create_album with "
    // \tTrip\n" sends "Trip"; photo_list with offset and limit 72 sends both as the strings "72".
    std::vector<Case> cases {
        { "photo_list", { { "request", Json::object() } },
            { { "api", "SYNO.Foto.Browse.Item" }, { "version", "1" }, { "method", "list" }, { "offset", "0" }, { "limit", "100" },
                { "sort_by", "takentime" }, { "sort_direction", "desc" }, { "additional", listing } } },
        { "photo_list", { { "request", { { "offset", 72 }, { "limit", 72 }, { "shared", true }, { "album_id", 7 } } } },
            { { "api", "SYNO.FotoTeam.Browse.Item" }, { "version", "1" }, { "method", "list" }, { "offset", "72" }, { "limit", "72" },
                { "sort_by", "takentime" }, { "sort_direction", "desc" }, { "additional", listing }, { "album_id", "7" } } },
        { "photo_list", { { "request", { { "shared", nullptr }, { "album_id", nullptr } } } },
            { { "api", "SYNO.Foto.Browse.Item" }, { "version", "1" }, { "method", "list" }, { "offset", "0" }, { "limit", "100" },
                { "sort_by", "takentime" }, { "sort_direction", "desc" }, { "additional", listing } } },
        { "photo_count", Json::object(), { { "api", "SYNO.Foto.Browse.Item" }, { "version", "1" }, { "method", "count" } } },
        { "photo_count", { { "shared", true } }, { { "api", "SYNO.FotoTeam.Browse.Item" }, { "version", "1" }, { "method", "count" } } },
        { "photo_search", { { "request", { { "keyword", "a \"b\"" }, { "shared", true } } } },
            { { "api", "SYNO.FotoTeam.Search.Filter" }, { "version", "2" }, { "method", "list" }, { "keyword", "a \"b\"" }, { "offset", "0" },
                { "limit", "100" }, { "additional", listing } } },
        { "photo_list_albums", { { "request", { { "offset", 0 }, { "limit", 500 }, { "shared", false } } } },
            { { "api", "SYNO.Foto.Browse.NormalAlbum" }, { "version", "1" }, { "method", "list" }, { "offset", "0" }, { "limit", "500" } } },
        { "photo_create_album", { { "name", " \tTrip\n" } },
            { { "api", "SYNO.Foto.Browse.NormalAlbum" }, { "version", "1" }, { "method", "create" }, { "name", "Trip" } } },
        { "photo_rename_album", { { "request", { { "id", 1 }, { "name", "Summer 2026 " } } } },
            { { "api", "SYNO.Foto.Browse.NormalAlbum" }, { "version", "1" }, { "method", "set" }, { "id", "[1]" }, { "name", "Summer 2026" } } },
        { "photo_add_to_album", { { "request", { { "album_id", 1 }, { "item_ids", { 15, 13 } } } } },
            { { "api", "SYNO.Foto.Browse.NormalAlbum" }, { "version", "1" }, { "method", "add_item" }, { "id", "1" }, { "item", "[15,13]" } } },
        { "photo_remove_from_album", { { "request", { { "album_id", 1 }, { "item_ids", Json::array() } } } },
            { { "api", "SYNO.Foto.Browse.NormalAlbum" }, { "version", "1" }, { "method", "remove_item" }, { "id", "1" }, { "item", "[]" } } },
        { "photo_get_info", { { "request", { { "ids", { 71 } }, { "shared", true } } } },
            { { "api", "SYNO.FotoTeam.Browse.Item" }, { "version", "1" }, { "method", "get" }, { "id", "[71]" },
                { "additional", R"(["thumbnail","resolution","orientation","exif","video_meta","tag","description"])" } } },
        { "photo_set_rating", { { "request", { { "id", 12 }, { "rating", 7 } } } },
            { { "api", "SYNO.Foto.Browse.Item" }, { "version", "1" }, { "method", "set" }, { "id", "[12]" }, { "rating", "5" } } },
        { "photo_share_link", { { "request", { { "ids", { 71, 72 } }, { "shared", true } } } },
            { { "api", "SYNO.FotoTeam.Sharing.Passphrase" }, { "version", "1" }, { "method", "set" }, { "item_id", "[71,72]" } } },
        { "photo_delete_items", { { "request", { { "ids", { 72 } }, { "shared", true } } } },
            { { "api", "SYNO.FotoTeam.Browse.Item" }, { "version", "1" }, { "method", "delete" }, { "id", "[72]" } } },
        { "photo_delete_album", { { "id", 2 } }, { { "api", "SYNO.Foto.Browse.NormalAlbum" }, { "version", "1" }, { "method", "delete" }, { "id", "[2]" } } },
    };
    // Requests are cleared before each case, so the single request found afterwards is that
    // command's own.
    for (auto const& c : cases) {
        device.nas.clear_requests();
        auto answer = run(c.command, c.args, device.state);
        ASSERT_TRUE(answer.has_value()) << c.command << ": " << answer.error();
        EXPECT_TRUE(answer->json().value("success", false)) << c.command << " " << c.args.dump() << " → " << answer->dump();
        auto requests = device.nas.requests();
        ASSERT_EQ(requests.size(), 1u) << c.command;
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].script, "entry.cgi");
        // The session id may ride in the query, where it must then be the only field, or in the
        // form, where without_session drops it before the comparison.
        EXPECT_TRUE((requests[0].query.empty() || requests[0].query == std::map<std::string, std::string> { { "_sid", device.sid } }));
        // The form must equal the case's fields exactly once the session id is dropped, so any
        // extra or missing field fails.
        EXPECT_EQ(without_session(requests[0].form), c.fields) << c.command << " " << c.args.dump();
        EXPECT_EQ(requests[0].header("x-syno-token"), device.synotoken);
    }
    // The device's state shows the effects of the cases above: the rating 7 was stored as 5 and
    // the rename arrived trimmed.
    device.nas.with_state([](fake::NasState& s) {
        EXPECT_EQ(s.photos.personal.item(12)->rating, 5);
        EXPECT_EQ(s.photos.shared.items.size(), 2u);
        EXPECT_EQ(s.photos.personal.album(1)->name, "Summer 2026");
        EXPECT_EQ(s.photos.personal.albums.size(), 2u) << "one created, one deleted";
    });
}

// A refusal by the device is a successful command result whose JSON says success false. A bad
// argument is an error, found before any request is sent. A missing session is an error too.
TEST(PhotoCommands, AnswerRefusalsAsRepliesAndRejectBadArgumentsBeforeTheLock)
{
    SignedInDevice device;
    auto refused = run("photo_rename_album", { { "request", { { "id", 999 }, { "name", "x" } } } }, device.state);
    ASSERT_TRUE(refused.has_value());
    // Album 999 does not exist, so the device answers its code 641, passed through unchanged.
    EXPECT_EQ(refused->json(), (Json { { "error", { { "code", 641 } } }, { "success", false } }));

    struct Case {
        std::string command;
        Json args;
        std::string text;
    };
    // Each case breaks one argument: a rating of 256, a missing key, an id given as the string
    // "7", a thumbnail without its cache_key. Only the start of the error text is compared, so
    // detail after the prefix is free to vary.
    for (auto const& c : std::vector<Case> {
             { "photo_set_rating", { { "request", { { "id", 1 }, { "rating", 256 } } } }, "invalid args `request` for command `photo_set_rating`" },
             { "photo_list", Json::object(), "invalid args `request` for command `photo_list`: command photo_list missing required key request" },
             { "photo_create_album", Json::object(), "invalid args `name` for command `photo_create_album`: command photo_create_album missing required key name" },
             { "photo_delete_album", { { "id", "7" } }, "invalid args `id` for command `photo_delete_album`" },
             { "photo_get_thumbnail", { { "request", { { "id", 1 } } } }, "invalid args `request` for command `photo_get_thumbnail`" },
         }) {
        device.nas.clear_requests();
        auto answer = run(c.command, c.args, device.state);
        ASSERT_FALSE(answer.has_value()) << c.command;
        EXPECT_TRUE(answer.error().starts_with(c.text)) << answer.error() << " / " << c.text;
        // No request reached the device, so arguments are checked before anything is sent.
        EXPECT_TRUE(device.nas.requests().empty());
    }
    // A default AppState holds no session. Each of these commands answers "Not connected", even
    // photo_download_url, which sends nothing when signed in.
    AppState signed_out;
    for (auto const& [command, args] : std::vector<std::pair<std::string, Json>> { { "photo_count", Json::object() },
             { "photo_download_url", { { "request", { { "ids", { 1 } } } } } },
             { "photo_get_thumbnail", { { "request", { { "id", 1 }, { "cache_key", "k" } } } } } })
        EXPECT_EQ(run(command, args, signed_out), std::unexpected(std::string("Not connected"))) << command;

    // The device's next reply to this API is not JSON. The command reports it as an error
    // beginning "JSON parse error: ".
    device.nas.script(fake::Fault::not_json("SYNO.Foto.Browse.Item"));
    auto broken = run("photo_count", Json::object(), device.state);
    ASSERT_FALSE(broken.has_value());
    EXPECT_TRUE(broken.error().starts_with("JSON parse error: ")) << broken.error();
}

// The download URL is built on the client from the session; the device sees no request.
TEST(PhotoCommands, BuildTheDownloadUrlWithTheSessionIdAndSendNothing)
{
    SignedInDevice device;
    auto url = run("photo_download_url", { { "request", { { "ids", { 12, 34 } }, { "shared", true } } } }, device.state);
    ASSERT_TRUE(url.has_value()) << url.error();
    // The ids go as the JSON text "[12,34]", percent-encoded. "shared" picks
    // SYNO.FotoTeam.Download, and the session id ends the query.
    EXPECT_EQ(url->json(), device.nas.https_url() + "/webapi/entry.cgi?api=SYNO.FotoTeam.Download&version=2&method=download&unit_id=%5B12%2C34%5D&_sid=" + device.sid);
    EXPECT_TRUE(device.nas.requests().empty());
}

// Checks the prefix and returns the text after it. On a mismatch the check fails, but the cut is
// still made at the prefix's length.
std::string decoded_body(std::string const& data_url, std::string const& prefix)
{
    EXPECT_TRUE(data_url.starts_with(prefix)) << data_url.substr(0, 60);
    return data_url.substr(prefix.size());
}

// The size defaults to "m" and "M" is sent as "m". "shared" picks SYNO.FotoTeam.Thumbnail. Every
// field, the session id included, travels in a GET's query.
TEST(PhotoThumbnails, AnswerTheDevicesPictureAsADataUrlInBothSpaces)
{
    SignedInDevice device;
    struct Case {
        Json request;
        std::string api, id, size;
    };
    for (auto const& c : std::vector<Case> {
             { { { "id", 11 }, { "cache_key", "11_1700000011" } }, "SYNO.Foto.Thumbnail", "11", "m" },
             { { { "id", 11 }, { "cache_key", "11_1700000011" }, { "size", "M" } }, "SYNO.Foto.Thumbnail", "11", "m" },
             { { { "id", 73 }, { "cache_key", "73_1700000073" }, { "size", "xl" }, { "shared", true } }, "SYNO.FotoTeam.Thumbnail", "73", "xl" },
             { { { "id", 72 }, { "cache_key", "72_1700000072" }, { "size", "sm" }, { "shared", true } }, "SYNO.FotoTeam.Thumbnail", "72", "sm" },
         }) {
        device.nas.clear_requests();
        auto answer = run("photo_get_thumbnail", { { "request", c.request } }, device.state);
        ASSERT_TRUE(answer.has_value()) << answer.error();
        auto text = answer->json().get<std::string>();
        // The answer is text: a JPEG data URL with more than 100 characters after the compared
        // prefix.
        EXPECT_GT(decoded_body(text, "data:image/jpeg;base64,/9j/").size(), 100u) << "a JPEG's first bytes are FF D8 FF";
        auto requests = device.nas.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].query, (std::map<std::string, std::string> { { "api", c.api }, { "version", "2" }, { "method", "get" }, { "id", c.id }, { "cache_key", c.request["cache_key"] }, { "size", c.size }, { "type", "unit" }, { "_sid", device.sid } }));
        EXPECT_EQ(requests[0].header("x-syno-token"), device.synotoken);
    }
}

// An HTTP status other than 200 gives "Thumbnail request failed: " with the status and its reason,
// or "<unknown status code>" for a status like 599. A transport failure gives the same prefix.
TEST(PhotoThumbnails, ReportFailuresWithTheirTexts)
{
    SignedInDevice device;
    Json request { { "request", { { "id", 11 }, { "cache_key", "11_1700000011" } } } };
    device.nas.script(fake::Fault::http_status("SYNO.Foto.Thumbnail", 404, "gone"));
    EXPECT_EQ(run("photo_get_thumbnail", request, device.state), std::unexpected(std::string("Thumbnail request failed: 404 Not Found")));
    device.nas.script(fake::Fault::http_status("SYNO.Foto.Thumbnail", 599, "odd"));
    EXPECT_EQ(run("photo_get_thumbnail", request, device.state),
        std::unexpected(std::string("Thumbnail request failed: 599 <unknown status code>")));
    // A refusal with status 200 is whatever the device sent: the data URL of its JSON.
    auto refused = run("photo_get_thumbnail", { { "request", { { "id", 11 }, { "cache_key", "wrong" } } } }, device.state);
    ASSERT_TRUE(refused.has_value());
    // The wrong cache_key is refused by the device with status 200, so its JSON body is wrapped as
    // a data URL, not turned into an error.
    EXPECT_TRUE(refused->json().get<std::string>().starts_with("data:application/json; charset=\"UTF-8\";base64,eyJ")) << refused->dump();

    // The session is copied, changed and stored back into the shared state, so every following
    // command uses the moved host and port.
    auto moved = device.session();
    moved.port = 1; // nothing listens there
    device.state.session->store(moved);
    auto unreachable = run("photo_get_thumbnail", request, device.state);
    ASSERT_FALSE(unreachable.has_value());
    EXPECT_TRUE(unreachable.error().starts_with("Thumbnail request failed: ")) << unreachable.error();
    // A host with a space fails before any connection. The error is the parser's text alone, with
    // no "Thumbnail request failed" before it.
    moved.host = "bad host";
    device.state.session->store(moved);
    EXPECT_EQ(run("photo_get_thumbnail", request, device.state), std::unexpected(std::string("invalid domain character")));
}

TEST(PhotoThumbnails, RideTheSessionsConnectionInsteadOfEachOpeningOne)
{
    SignedInDevice device;
    auto thumbnail = Json { { "request", { { "id", 11 }, { "cache_key", "11_1700000011" } } } };
    // The sign-in wrote on a connection of its own, closed after its reply; the first
    // read opens the one the session keeps.
    ASSERT_TRUE(run("photo_get_thumbnail", thumbnail, device.state).has_value());
    // The count is taken after one thumbnail, so the connection the session keeps is already
    // included.
    auto const before = device.nas.connection_count();
    for (int round = 0; round < 6; ++round) {
        // Rounds 2 and 5 send photo_count and the other four fetch thumbnails. The expected rise
        // of 2 is one new connection per count and none for the thumbnails.
        auto answer = round % 3 == 2 ? run("photo_count", Json::object(), device.state)
                                     : run("photo_get_thumbnail", thumbnail, device.state);
        ASSERT_TRUE(answer.has_value()) << answer.error();
    }
    // photo_count is a POST, sent once on a connection of its own (two of them); the
    // thumbnails ride whichever kept-alive connection the session has.
    EXPECT_EQ(device.nas.connection_count(), before + 2) << "each new connection over HTTPS costs a handshake";
}

TEST(PhotoThumbnails, AreFetchedWithoutHoldingTheSessionLock)
{
    SignedInDevice device;
    // The device answers the thumbnail only once the test lets it.
    auto gauge = device.nas.with_state([](fake::NasState& s) { return s.photos.gauge; });
    gauge->hold();
    // The thumbnail runs on its own thread and blocks at the device while the gauge is held.
    auto thumbnail = std::async(std::launch::async, [&] {
        return run("photo_get_thumbnail", { { "request", { { "id", 12 }, { "cache_key", "12_1700000012" } } } }, device.state);
    });
    // Waits until the request is inside the device. Without this the count could run before the
    // thumbnail started and prove nothing.
    EXPECT_TRUE(eventually([&] { return gauge->in_flight.load() > 0; })) << "the thumbnail never reached the device";
    // The picture is on its way; a command that needs the lock gets it meanwhile.
    auto count = run("photo_count", Json::object(), device.state);
    EXPECT_TRUE(count.has_value()) << (count ? "" : count.error());
    // The thumbnail is still held, so the count finished while the thumbnail was in flight.
    EXPECT_EQ(gauge->in_flight.load(), 1) << "the thumbnail is still being answered";
    // Releasing lets the held thumbnail finish, so the get below returns instead of waiting
    // forever.
    gauge->release();
    EXPECT_TRUE(thumbnail.get().has_value());
}

}
}
