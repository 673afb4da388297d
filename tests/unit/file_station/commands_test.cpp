// What each File Station command sends, and the failures it answers.

#include "support/signed_in_device.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvelo {
namespace {

using testing_support::command;
using testing_support::SignedInDevice;
using Body = testing_support::CommandByName;
using Parameters = std::map<std::string, std::string>;

// Pairs a command's name, used in failure messages, with the body that command() gives for it.
struct Command {
    char const* name;
    Body body;
};

// The order is load-bearing: the not-connected test gives good_args[i] to all_commands[i], and its
// static_assert checks only that the two counts match.
Command const all_commands[] = {
    { "file_list_shares", command("file_list_shares") },
    { "file_list", command("file_list") },
    { "file_create_folder", command("file_create_folder") },
    { "file_rename", command("file_rename") },
    { "file_delete", command("file_delete") },
    { "file_download_url", command("file_download_url") },
    { "file_copy_move", command("file_copy_move") },
    { "file_share_link", command("file_share_link") },
    { "file_get_info", command("file_get_info") },
    { "file_compress", command("file_compress") },
};

// The parameters a request carried, without the session id.
Parameters sent_parameters(fake::RecordedRequest const& request)
{
    // The query goes into an ordered map, so the comparison with the expected parameters ignores
    // the order in which the request wrote them.
    Parameters parameters(request.query.begin(), request.query.end());
    // The sid changes with each login, so it is dropped here and checked on its own against
    // device.sid below.
    parameters.erase("_sid");
    return parameters;
}

// Each case must make exactly one GET to /webapi/entry.cgi, with these parameters and no others,
// plus the session's sid in the query and its token in the x-syno-token header.
TEST(FileStationCommands, SendTheirRequestWithExactParameters)
{
    // args is the JSON the caller passes in, and expected is every query parameter except _sid, as
    // decimal or JSON text.
    struct Case {
        char const* label;
        Body body;
        Json args;
        Parameters expected;
    };
    // Shared by the list and get-info cases, while the shares listing asks for the same fields
    // without "type".
    auto const entry_fields = R"(["size","time","type","perm","owner"])";
    // The defaults show in the list cases. An absent field and a null field both become offset 0,
    // limit 200, sort_by name and asc. An empty sort_by is sent empty, not replaced. An offset of
    // 4000000000, above the signed 32-bit range, goes out as "4000000000". The array form
    // ["/docs",5,null,"size",null] is read by position and gives offset 5, limit 200, sort_by size
    // and asc. For copy_move, a null or absent overwrite is sent as "false", and dest_folder is
    // renamed dest_folder_path.
    Case const cases[] = {
        { "shares", command("file_list_shares"), Json::object(),
            { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list_share" }, { "additional", R"(["size","time","perm","owner"])" } } },
        { "list with defaults", command("file_list"), { { "request", { { "folder_path", "/docs" } } } },
            { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list" }, { "folder_path", "/docs" }, { "offset", "0" },
                { "limit", "200" }, { "sort_by", "name" }, { "sort_direction", "asc" }, { "additional", entry_fields } } },
        { "list with nulls", command("file_list"), { { "request", { { "folder_path", "/docs" }, { "offset", nullptr }, { "limit", nullptr }, { "sort_by", nullptr }, { "sort_direction", nullptr } } } },
            { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list" }, { "folder_path", "/docs" }, { "offset", "0" },
                { "limit", "200" }, { "sort_by", "name" }, { "sort_direction", "asc" }, { "additional", entry_fields } } },
        { "list with every field, empty sort", command("file_list"),
            { { "request", { { "folder_path", "/video/a b" }, { "offset", 4000000000u }, { "limit", 2000 }, { "sort_by", "" }, { "sort_direction", "desc" } } } },
            { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list" }, { "folder_path", "/video/a b" }, { "offset", "4000000000" },
                { "limit", "2000" }, { "sort_by", "" }, { "sort_direction", "desc" }, { "additional", entry_fields } } },
        { "list in array form", command("file_list"), { { "request", Json::array({ "/docs", 5, nullptr, "size", nullptr }) } },
            { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list" }, { "folder_path", "/docs" }, { "offset", "5" },
                { "limit", "200" }, { "sort_by", "size" }, { "sort_direction", "asc" }, { "additional", entry_fields } } },
        { "create folder", command("file_create_folder"), { { "request", { { "folder_path", "/docs" }, { "name", "New \"one\"" } } } },
            { { "api", "SYNO.FileStation.CreateFolder" }, { "version", "2" }, { "method", "create" }, { "folder_path", "/docs" }, { "name", "New \"one\"" } } },
        { "rename, plain path", command("file_rename"), { { "request", { { "path", "/docs/a,b \"c\"" }, { "name", "" } } } },
            { { "api", "SYNO.FileStation.Rename" }, { "version", "2" }, { "method", "rename" }, { "path", "/docs/a,b \"c\"" }, { "name", "" } } },
        { "delete nothing", command("file_delete"), { { "request", { { "paths", Json::array() } } } },
            { { "api", "SYNO.FileStation.Delete" }, { "version", "2" }, { "method", "start" }, { "path", "[]" } } },
        { "delete two", command("file_delete"), { { "request", { { "paths", { "/a", "/b" } } } } },
            { { "api", "SYNO.FileStation.Delete" }, { "version", "2" }, { "method", "start" }, { "path", R"(["/a","/b"])" } } },
        { "delete escaped", command("file_delete"), { { "request", { { "paths", { "/home/say \"hi\"", "/home/back\\slash", "/home/tab\there" } } } } },
            { { "api", "SYNO.FileStation.Delete" }, { "version", "2" }, { "method", "start" },
                { "path", R"(["/home/say \"hi\"","/home/back\\slash","/home/tab\there"])" } } },
        { "copy without overwrite", command("file_copy_move"), { { "request", { { "paths", { "/home/a", "/home/b c" } }, { "dest_folder", "/docs" }, { "remove_src", false } } } },
            { { "api", "SYNO.FileStation.CopyMove" }, { "version", "3" }, { "method", "start" }, { "path", R"(["/home/a","/home/b c"])" },
                { "dest_folder_path", "/docs" }, { "overwrite", "false" }, { "remove_src", "false" } } },
        { "move with overwrite", command("file_copy_move"), { { "request", { { "paths", { "/x" } }, { "dest_folder", "" }, { "overwrite", true }, { "remove_src", true } } } },
            { { "api", "SYNO.FileStation.CopyMove" }, { "version", "3" }, { "method", "start" }, { "path", R"(["/x"])" },
                { "dest_folder_path", "" }, { "overwrite", "true" }, { "remove_src", "true" } } },
        { "move, overwrite null", command("file_copy_move"), { { "request", { { "paths", { "/x" } }, { "dest_folder", "/y" }, { "overwrite", nullptr }, { "remove_src", true } } } },
            { { "api", "SYNO.FileStation.CopyMove" }, { "version", "3" }, { "method", "start" }, { "path", R"(["/x"])" },
                { "dest_folder_path", "/y" }, { "overwrite", "false" }, { "remove_src", "true" } } },
        { "compress", command("file_compress"), { { "request", { { "paths", { "/docs/readme.txt" } }, { "dest_file_path", "/docs/Pack.zip" } } } },
            { { "api", "SYNO.FileStation.Compress" }, { "version", "3" }, { "method", "start" }, { "path", R"(["/docs/readme.txt"])" },
                { "dest_file_path", "/docs/Pack.zip" } } },
        { "get info", command("file_get_info"), { { "paths", { "/docs", "/photo/ü.jpg" } } },
            { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "getinfo" }, { "path", R"(["/docs","/photo/ü.jpg"])" }, { "additional", entry_fields } } },
        { "share link, plain path", command("file_share_link"), { { "path", "/docs/readme.txt" } },
            { { "api", "SYNO.FileStation.Sharing" }, { "version", "3" }, { "method", "create" }, { "path", "/docs/readme.txt" } } },
    };
    // One device serves every case, so the recorded requests are cleared at the start of each
    // pass, leaving only that case's request to inspect.
    SignedInDevice device;
    for (auto const& example : cases) {
        device.nas.clear_requests();
        auto result = example.body(example.args, device.state);
        // ASSERT stops the whole test at the first failing case, and the label says which one it
        // was.
        ASSERT_TRUE(result) << example.label << ": " << result.error();
        auto requests = device.nas.requests();
        // More than one request would mean a retry or an extra call that the expected parameters
        // cannot show.
        ASSERT_EQ(requests.size(), 1u) << example.label;
        auto const& sent = requests.front();
        EXPECT_EQ(sent.method, "GET") << example.label;
        EXPECT_EQ(sent.path, "/webapi/entry.cgi") << example.label;
        EXPECT_EQ(sent_parameters(sent), example.expected) << example.label;
        EXPECT_EQ(sent.query.at("_sid"), device.sid) << example.label;
        EXPECT_EQ(sent.header("x-syno-token"), device.synotoken) << example.label;
        EXPECT_FALSE(sent.unhandled) << example.label;
        // A queue entry left after the command returns would mean the command still holds the
        // session.
        EXPECT_EQ(device.state.session->queue_length(), 0u) << example.label << " kept the session lock";
    }
}

// A reply with success false is still a successful result, and its JSON envelope comes back
// exactly as the device sent it. Only failures to reach the device or read its reply become
// errors.
TEST(FileStationCommands, AnswerTheEnvelopeUnchangedAlsoWhenTheDeviceRefuses)
{
    SignedInDevice device;
    auto listing = command("file_list")({ { "request", { { "folder_path", "/docs" } } } }, device.state);
    ASSERT_TRUE(listing);
    auto reply = listing->json();
    EXPECT_EQ(reply["success"], true);
    // The count of 3 comes from the fake device's contents of /docs.
    EXPECT_EQ(reply["data"]["total"], 3);

    // A folder that is not there, and a session the device has forgotten.
    auto missing = command("file_list")({ { "request", { { "folder_path", "/nowhere" } } } }, device.state);
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_EQ(missing->json(), Json::parse(R"({"error":{"code":408},"success":false})"));
    // The client keeps its stored sid while the fake forgets every session, so the next request
    // carries a sid the device no longer knows.
    device.nas.with_state([](fake::NasState& state) { state.auth.sessions.clear(); });
    auto forgotten = command("file_list_shares")(Json::object(), device.state);
    ASSERT_TRUE(forgotten) << forgotten.error();
    EXPECT_EQ(forgotten->json(), Json::parse(R"({"error":{"code":119},"success":false})"));
}

// Replies that never arrive or cannot be parsed become errors whose text starts with a fixed
// prefix.
TEST(FileStationCommands, RejectTransportFailuresWithTheClientText)
{
    SignedInDevice device;
    // A body that is not JSON is scripted for the Delete API.
    device.nas.script(fake::Fault::not_json("SYNO.FileStation.Delete"));
    auto not_json = command("file_delete")({ { "request", { { "paths", { "/docs/readme.txt" } } } } }, device.state);
    ASSERT_FALSE(not_json);
    EXPECT_TRUE(not_json.error().starts_with("JSON parse error: ")) << not_json.error();

    // The file_list_shares call below also uses SYNO.FileStation.List. Its success therefore
    // depends on this scripted drop being used up by the get_info call alone.
    device.nas.script(fake::Fault::drop("SYNO.FileStation.List"));
    auto cut_short = command("file_get_info")({ { "paths", { "/docs" } } }, device.state);
    ASSERT_FALSE(cut_short);
    EXPECT_TRUE(cut_short.error().starts_with("JSON parse error: ")) << cut_short.error();

    // The session survives both.
    auto after = command("file_list_shares")(Json::object(), device.state);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->json()["success"], true);

    // A device that has gone away.
    std::uint16_t closed_port = 0;
    {
        // Creating the device in an inner scope and destroying it at the closing brace leaves a
        // port number that nothing serves.
        fake::FakeNas gone;
        closed_port = gone.https_port();
    }
    // The session is copied with only its port changed and then stored back, so the sid and token
    // stay as they were.
    auto moved = device.session();
    moved.port = closed_port;
    device.state.session->store(moved);
    auto unreachable = command("file_rename")({ { "request", { { "path", "/docs/a" }, { "name", "b" } } } }, device.state);
    ASSERT_FALSE(unreachable);
    EXPECT_TRUE(unreachable.error().starts_with("Network error: ")) << unreachable.error();
    // The request URL carries the sid in its query, so an error text that echoed the URL would
    // leak the sid.
    EXPECT_EQ(unreachable.error().find(device.sid), std::string::npos) << "the text must not carry the URL";
}

// With no session stored, each command must refuse with "Not connected" and leave the session
// unheld.
TEST(FileStationCommands, AnswerNotConnectedWithoutASessionAndSendNothing)
{
    fake::FakeNas nas;
    // A default AppState holds no signed-in session.
    AppState state;
    // Valid arguments for each command, in all_commands order. Two entries are the same {path}
    // object because both file_download_url and file_share_link take a top-level path.
    Json const good_args[] = {
        Json::object(),
        { { "request", { { "folder_path", "/docs" } } } },
        { { "request", { { "folder_path", "/docs" }, { "name", "n" } } } },
        { { "request", { { "path", "/docs/a" }, { "name", "b" } } } },
        { { "request", { { "paths", { "/docs/a" } } } } },
        { { "path", "/docs/a" } },
        { { "request", { { "paths", { "/docs/a" } }, { "dest_folder", "/photo" }, { "remove_src", true } } } },
        { { "path", "/docs/a" } },
        { { "paths", { "/docs/a" } } },
        { { "request", { { "paths", { "/docs/a" } }, { "dest_file_path", "/docs/a.zip" } } } },
    };
    // This catches a missing or extra entry, but not a swapped order.
    static_assert(std::size(good_args) == std::size(all_commands));
    for (std::size_t i = 0; i < std::size(all_commands); ++i) {
        auto result = all_commands[i].body(good_args[i], state);
        ASSERT_FALSE(result) << all_commands[i].name;
        EXPECT_EQ(result.error(), "Not connected") << all_commands[i].name;
        EXPECT_EQ(state.session->queue_length(), 0u) << all_commands[i].name << " kept the session lock";
    }
    EXPECT_TRUE(nas.requests().empty());
}

// Argument errors name the argument and the command, and the text is the same whether or not a
// session exists. That shows the arguments are checked before the connection.
TEST(FileStationCommands, RejectBadArgumentsBeforeAnythingElse)
{
    struct Case {
        Body body;
        Json args;
        std::string expected;
    };
    // The file_delete cases use the positional form of the request, which takes one element
    // holding the path list. ["/a","/b"] fails because its first element "/a" is not a sequence,
    // and [] fails on length 0. A limit of -1 fails because limit is read as u32.
    Case const cases[] = {
        { command("file_list"), Json::object(),
            "invalid args `request` for command `file_list`: command file_list missing required key request" },
        { command("file_list"), { { "request", nullptr } }, "invalid args `request` for command `file_list`: invalid type: null, expected struct FileListRequest" },
        { command("file_list"), { { "request", { { "folderPath", "/docs" } } } }, "invalid args `request` for command `file_list`: missing field `folder_path`" },
        { command("file_list"), { { "request", { { "folder_path", "/docs" }, { "limit", -1 } } } },
            "invalid args `request` for command `file_list`: invalid value: integer `-1`, expected u32" },
        { command("file_create_folder"), { { "request", { { "folder_path", "/docs" } } } },
            "invalid args `request` for command `file_create_folder`: missing field `name`" },
        { command("file_rename"), { { "request", { { "path", 7 }, { "name", "b" } } } },
            "invalid args `request` for command `file_rename`: invalid type: integer `7`, expected a string" },
        { command("file_delete"), { { "request", Json::array({ "/a", "/b" }) } },
            "invalid args `request` for command `file_delete`: invalid type: string \"/a\", expected a sequence" },
        { command("file_delete"), { { "request", Json::array() } },
            "invalid args `request` for command `file_delete`: invalid length 0, expected struct FileDeleteRequest with 1 element" },
        { command("file_download_url"), { { "path", nullptr } }, "invalid args `path` for command `file_download_url`: invalid type: null, expected a string" },
        { command("file_copy_move"), { { "request", { { "paths", { "/a" } }, { "dest_folder", "/b" } } } },
            "invalid args `request` for command `file_copy_move`: missing field `remove_src`" },
        { command("file_copy_move"), { { "request", { { "paths", { "/a" } }, { "dest_folder", "/b" }, { "remove_src", nullptr } } } },
            "invalid args `request` for command `file_copy_move`: invalid type: null, expected a boolean" },
        { command("file_share_link"), Json::object(), "invalid args `path` for command `file_share_link`: command file_share_link missing required key path" },
        { command("file_get_info"), { { "paths", "/docs" } }, "invalid args `paths` for command `file_get_info`: invalid type: string \"/docs\", expected a sequence" },
        { command("file_get_info"), { { "paths", { "/docs", 3 } } }, "invalid args `paths` for command `file_get_info`: invalid type: integer `3`, expected a string" },
        { command("file_compress"), { { "request", { { "paths", { "/a" } }, { "dest_file_path", false } } } },
            "invalid args `request` for command `file_compress`: invalid type: boolean `false`, expected a string" },
    };
    SignedInDevice device;
    AppState signed_out;
    for (auto const& example : cases) {
        // Each case runs against the signed-out state and then against the signed-in one, and both
        // must give the same text.
        for (AppState* state : { &signed_out, &device.state }) {
            auto result = example.body(example.args, *state);
            ASSERT_FALSE(result) << example.args.dump();
            EXPECT_EQ(result.error(), example.expected) << example.args.dump();
        }
    }
    // No case sent a request, not even with the signed-in session.
    EXPECT_TRUE(device.nas.requests().empty());
}

// The download URL is built from the stored session alone, and building it sends nothing to the
// device.
TEST(FileStationCommands, DownloadUrlIsBuiltFromTheSessionAndSendsNothing)
{
    struct Case {
        char const* label;
        char const* host;
        std::uint16_t port;
        SynologyApi::Scheme scheme;
        std::optional<std::string> sid;
        char const* path;
        char const* expected;
    };
    // The path is percent-encoded as UTF-8 bytes. '/' becomes %2F, a space %20, '&' %26, '+' %2B,
    // '?' %3F, '=' %3D, '#' %23 and '%' %25, while '~', '-', '_' and '.' stay as they are. Ü
    // becomes %C3%9C. A session without a sid still ends with "&_sid=", and the synotoken never
    // appears in the URL.
    Case const cases[] = {
        { "https, no sid", "192.168.1.10", 5001, SynologyApi::Scheme::Https, std::nullopt, "/video/a b&c.mp4",
            "https://192.168.1.10:5001/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=%2Fvideo%2Fa%20b%26c.mp4&_sid=" },
        { "http with sid", "nas.example", 5000, SynologyApi::Scheme::Http, "abc-123_XYZ", "/music/Ünïcode+plus~ok.flac",
            "http://nas.example:5000/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download"
            "&path=%2Fmusic%2F%C3%9Cn%C3%AFcode%2Bplus~ok.flac&_sid=abc-123_XYZ" },
        { "empty path, other port", "10.0.0.2", 8443, SynologyApi::Scheme::Https, "s", "",
            "https://10.0.0.2:8443/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=&_sid=s" },
        { "query characters", "127.0.0.1", 5001, SynologyApi::Scheme::Https, "s", "/a?b=c#d%e",
            "https://127.0.0.1:5001/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=%2Fa%3Fb%3Dc%23d%25e&_sid=s" },
    };
    for (auto const& example : cases) {
        // Each case gets a fresh AppState whose session is built by hand, so host, port, scheme
        // and sid come straight from the table.
        AppState state;
        auto session = SynologyApi::create(example.host, example.port, example.scheme);
        session.sid = example.sid;
        session.synotoken = "token-never-in-url";
        state.session->store(std::move(session));
        auto result = command("file_download_url")({ { "path", example.path } }, state);
        ASSERT_TRUE(result) << example.label << ": " << result.error();
        EXPECT_EQ(result->json(), Json(example.expected)) << example.label;
        EXPECT_EQ(state.session->queue_length(), 0u) << example.label;
    }

    // Against a signed-in fake device, the URL must start with its https_url and end with the sid
    // that its login gave.
    SignedInDevice device;
    auto url = command("file_download_url")({ { "path", "/docs/readme.txt" } }, device.state);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->json(), Json(device.nas.https_url() + "/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download"
                                                         "&path=%2Fdocs%2Freadme.txt&_sid="
                               + device.sid));
    EXPECT_TRUE(device.nas.requests().empty());
}

}
}
