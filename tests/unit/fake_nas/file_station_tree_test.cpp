// The fake device's File Station over its in-memory tree, driven through the commands
// as the page drives them: the tree changes on create, rename, copy, move, delete and
// compress, and the replies keep the shapes that real devices give.

#include "signin/login.h"
#include "fake_nas/file_station/tree.h"
#include "platform/http_client.h"
#include "platform/countdown.h"
#include "support/signed_in_device.h"
#include "command/dispatcher.h"

#include <gtest/gtest.h>

#include <future>

namespace tarvelo {
namespace {

using testing_support::command;
using testing_support::SignedInDevice;

// A failed command records a test failure and yields null Json, so the checks that follow fail on
// content instead of stopping the test.
Json call(CommandResult result)
{
    EXPECT_TRUE(result) << (result ? "" : result.error());
    return result ? result->json() : Json();
}

// The names in a folder as the device lists them (name order), or the error code.
std::vector<std::string> names_in(SignedInDevice& device, std::string const& folder)
{
    // Only folder_path is given, so the fake's default paging and order apply.
    auto reply = call(command("file_list")({ { "request", { { "folder_path", folder } } } }, device.state));
    std::vector<std::string> names;
    if (reply["success"] != true) {
        // dump gives the code's JSON text, so a missing folder yields the single entry "error
        // 408", which compares like any name list.
        names.push_back("error " + reply["error"]["code"].dump());
        return names;
    }
    // The expected lists show that the order ignores case: readme.txt comes before Reports, and
    // Pack.zip before Projects.
    for (auto const& entry : reply["data"]["files"])
        names.push_back(entry["name"].get<std::string>());
    return names;
}

using Names = std::vector<std::string>;
using Body = testing_support::CommandByName;

TEST(FakeFileStation, SharesAndListingsHaveTheRecordedShape)
{
    SignedInDevice device;
    auto shares = call(command("file_list_shares")(Json::object(), device.state));
    ASSERT_EQ(shares["success"], true) << shares.dump();
    // The default fake has three shares, with docs listed first.
    EXPECT_EQ(shares["data"]["total"], 3);
    auto const& docs = shares["data"]["shares"][0];
    EXPECT_EQ(docs["name"], "docs");
    EXPECT_EQ(docs["path"], "/docs");
    EXPECT_EQ(docs["isdir"], true);
    for (auto member : { "owner", "perm", "size", "time" })
        EXPECT_TRUE(docs["additional"].contains(member)) << member;
    // A share carries the owner, perm, size and time members but no type, unlike a listed file
    // below.
    EXPECT_FALSE(docs["additional"].contains("type")) << "only the asked-for members";

    auto listing = call(command("file_list")({ { "request", { { "folder_path", "/docs" } } } }, device.state));
    ASSERT_EQ(listing["success"], true);
    EXPECT_EQ(listing["data"]["offset"], 0);
    // Index 2 is readme.txt, after the folders Archive and Projects.
    auto const& readme = listing["data"]["files"][2];
    EXPECT_EQ(readme["path"], "/docs/readme.txt");
    EXPECT_EQ(readme["isdir"], false);
    EXPECT_EQ(readme["additional"]["size"], 26);
    EXPECT_EQ(readme["additional"]["type"], "TXT");
    EXPECT_EQ(readme["additional"]["owner"]["user"], "admin");
    EXPECT_TRUE(readme["additional"]["time"]["mtime"].is_number_integer());
    EXPECT_TRUE(readme["additional"]["time"]["crtime"].is_number_integer());
    EXPECT_EQ(readme["additional"]["perm"]["posix"], 644);

    // One missing path does not fail the whole call: its entry carries code 408 instead of file
    // data.
    auto info = call(command("file_get_info")({ { "paths", { "/docs/readme.txt", "/docs/gone" } } }, device.state));
    ASSERT_EQ(info["success"], true);
    EXPECT_EQ(info["data"]["files"][0]["additional"]["size"], 26);
    EXPECT_EQ(info["data"]["files"][1]["code"], 408);
    // No request the commands made fell outside the fake's handlers.
    EXPECT_TRUE(device.nas.unhandled_requests().empty());
}

TEST(FakeFileStation, ListingPagesAndSorts)
{
    SignedInDevice device;
    // Files are added straight into the fake's state: file 1000.bin gets size 250 and file
    // 1249.bin gets size 1.
    device.nas.with_state([](fake::NasState& state) {
        for (int i = 0; i < 250; ++i)
            state.file_station.files.add_file("/docs/Big/file " + std::to_string(1000 + i) + ".bin", static_cast<std::uint64_t>(250 - i));
    });
    auto first = call(command("file_list")({ { "request", { { "folder_path", "/docs/Big" } } } }, device.state));
    EXPECT_EQ(first["data"]["total"], 250);
    // With no limit given, 200 of the 250 entries come back.
    EXPECT_EQ(first["data"]["files"].size(), 200u) << "the default limit";
    // Offset 240 leaves 250 - 240 = 10 entries, fewer than the limit of 50; the first is index
    // 240, named 1000 + 240.
    auto last = call(command("file_list")({ { "request", { { "folder_path", "/docs/Big" }, { "offset", 240 }, { "limit", 50 } } } }, device.state));
    EXPECT_EQ(last["data"]["total"], 250);
    ASSERT_EQ(last["data"]["files"].size(), 10u);
    EXPECT_EQ(last["data"]["files"][0]["name"], "file 1240.bin");
    // Sizes fall as the number rises, so a descending sort by size puts file 1000.bin (250) and
    // file 1001.bin (249) first.
    auto by_size = call(command("file_list")({ { "request", { { "folder_path", "/docs/Big" }, { "limit", 2 }, { "sort_by", "size" }, { "sort_direction", "desc" } } } }, device.state));
    EXPECT_EQ(by_size["data"]["files"][0]["name"], "file 1000.bin");
    EXPECT_EQ(by_size["data"]["files"][1]["name"], "file 1001.bin");
    // An offset past the end gives an empty list, while total still counts all 250 entries.
    auto beyond = call(command("file_list")({ { "request", { { "folder_path", "/docs/Big" }, { "offset", 4000 } } } }, device.state));
    EXPECT_EQ(beyond["data"]["files"], Json::array());
    EXPECT_EQ(beyond["data"]["total"], 250);
}

TEST(FakeFileStation, TreeChangesOnCreateRenameCopyMoveDeleteAndCompress)
{
    SignedInDevice device;
    EXPECT_EQ(names_in(device, "/docs"), (Names { "Archive", "Projects", "readme.txt" }));

    auto created = call(command("file_create_folder")({ { "request", { { "folder_path", "/docs" }, { "name", "Reports" } } } }, device.state));
    EXPECT_EQ(created["data"]["folders"][0]["path"], "/docs/Reports");
    EXPECT_EQ(names_in(device, "/docs"), (Names { "Archive", "Projects", "readme.txt", "Reports" }));

    auto renamed = call(command("file_rename")({ { "request", { { "path", "/docs/Reports" }, { "name", "Reports 2026" } } } }, device.state));
    EXPECT_EQ(renamed["data"]["files"][0]["path"], "/docs/Reports 2026");
    EXPECT_EQ(names_in(device, "/docs"), (Names { "Archive", "Projects", "readme.txt", "Reports 2026" }));

    auto copied = call(command("file_copy_move")({ { "request", { { "paths", { "/docs/readme.txt", "/docs/Projects" } }, { "dest_folder", "/docs/Reports 2026" }, { "remove_src", false } } } }, device.state));
    // The copy answers with a task id at once, yet the listings right after already show its
    // result.
    EXPECT_TRUE(copied["data"]["taskid"].get<std::string>().starts_with("FileStation_")) << copied.dump();
    EXPECT_EQ(names_in(device, "/docs/Reports 2026"), (Names { "Projects", "readme.txt" }));
    EXPECT_EQ(names_in(device, "/docs/Reports 2026/Projects"), (Names { "plan.txt" })) << "folders are copied whole";
    EXPECT_EQ(names_in(device, "/docs"), (Names { "Archive", "Projects", "readme.txt", "Reports 2026" })) << "a copy leaves the sources";

    // remove_src true makes this a move: the folder leaves /docs and reappears whole under
    // Archive.
    call(command("file_copy_move")({ { "request", { { "paths", { "/docs/Reports 2026" } }, { "dest_folder", "/docs/Archive" }, { "remove_src", true } } } }, device.state));
    EXPECT_EQ(names_in(device, "/docs"), (Names { "Archive", "Projects", "readme.txt" }));
    EXPECT_EQ(names_in(device, "/docs/Archive/Reports 2026"), (Names { "Projects", "readme.txt" }));

    // Compressing adds the archive at dest_file_path and keeps both sources.
    auto compressed = call(command("file_compress")({ { "request", { { "paths", { "/docs/Projects", "/docs/readme.txt" } }, { "dest_file_path", "/docs/Pack.zip" } } } }, device.state));
    EXPECT_EQ(compressed["success"], true);
    EXPECT_EQ(names_in(device, "/docs"), (Names { "Archive", "Pack.zip", "Projects", "readme.txt" }));

    // One delete takes a folder and a file; the deleted folder then lists as error 408.
    auto deleted = call(command("file_delete")({ { "request", { { "paths", { "/docs/Archive", "/docs/Pack.zip" } } } } }, device.state));
    EXPECT_TRUE(deleted["data"].contains("taskid"));
    EXPECT_EQ(names_in(device, "/docs"), (Names { "Projects", "readme.txt" }));
    EXPECT_EQ(names_in(device, "/docs/Archive"), (Names { "error 408" }));
    EXPECT_TRUE(device.nas.unhandled_requests().empty());
}

TEST(FakeFileStation, RefusalsCarryTheCodesDevicesGive)
{
    struct Case {
        char const* label;
        Body body;
        Json args;
        int code;
        int inner_code; // of error.errors[0]; 0 when there is no list
    };
    // code is the top-level error; inner_code is the first entry of error.errors. Listing a file
    // has no such list, and creating directly under "/" counts as a new share, which is refused
    // with 407.
    Case const cases[] = {
        { "folder exists", command("file_create_folder"), { { "request", { { "folder_path", "/docs" }, { "name", "Projects" } } } }, 1100, 414 },
        { "no parent", command("file_create_folder"), { { "request", { { "folder_path", "/docs/none" }, { "name", "x" } } } }, 1100, 408 },
        { "slash in name", command("file_create_folder"), { { "request", { { "folder_path", "/docs" }, { "name", "a/b" } } } }, 1100, 419 },
        { "new share", command("file_create_folder"), { { "request", { { "folder_path", "/" }, { "name", "media" } } } }, 1100, 407 },
        { "rename missing", command("file_rename"), { { "request", { { "path", "/docs/none" }, { "name", "x" } } } }, 1200, 408 },
        { "rename onto sibling", command("file_rename"), { { "request", { { "path", "/docs/Projects" }, { "name", "Archive" } } } }, 1200, 414 },
        { "rename empty", command("file_rename"), { { "request", { { "path", "/docs/Projects" }, { "name", "" } } } }, 1200, 419 },
        { "list a file", command("file_list"), { { "request", { { "folder_path", "/docs/readme.txt" } } } }, 408, 0 },
        { "share missing", command("file_share_link"), { { "path", "/docs/none" } }, 2000, 408 },
    };
    SignedInDevice device;
    // Every case runs against one device, and the check after the loop shows that none of them
    // changed /docs.
    for (auto const& example : cases) {
        auto reply = call(example.body(example.args, device.state));
        EXPECT_EQ(reply["success"], false) << example.label;
        EXPECT_EQ(reply["error"]["code"], example.code) << example.label;
        if (example.inner_code) {
            EXPECT_EQ(reply["error"]["errors"][0]["code"], example.inner_code) << example.label << ": " << reply.dump();
        }
    }
    EXPECT_EQ(names_in(device, "/docs"), (Names { "Archive", "Projects", "readme.txt" })) << "refusals change nothing";
}

// The background tasks answer their start at once; their status tells how they ended.
TEST(FakeFileStation, TaskStatusReportsTheOutcome)
{
    SignedInDevice device;
    auto session = [&] { return device.session(); };
    // The status call uses the same task API, at version 3, with the taskid taken from the start
    // reply.
    auto status_of = [&](char const* api, Json const& start) {
        auto reply = session().send(entry_read(api, "3", "status", { { "taskid", start["data"]["taskid"].get<std::string>() } }));
        EXPECT_TRUE(reply);
        return reply ? *reply : Json();
    };

    auto conflict = call(command("file_copy_move")({ { "request", { { "paths", { "/docs/readme.txt" } }, { "dest_folder", "/docs" }, { "overwrite", false }, { "remove_src", false } } } }, device.state));
    // Copying readme.txt into its own folder without overwrite finishes with nothing done.
    EXPECT_EQ(status_of("SYNO.FileStation.CopyMove", conflict)["data"]["finished"], true) << "onto itself: nothing to do";

    // The destination already holds a readme.txt with the content "old", so the next copy meets an
    // existing name.
    device.nas.with_state([](fake::NasState& state) { state.file_station.files.add_file("/photo/readme.txt", 0, "old"); });
    auto skipped = call(command("file_copy_move")({ { "request", { { "paths", { "/docs/readme.txt" } }, { "dest_folder", "/photo" }, { "remove_src", false } } } }, device.state));
    EXPECT_EQ(status_of("SYNO.FileStation.CopyMove", skipped)["success"], true);
    EXPECT_EQ(device.nas.with_state([](fake::NasState& state) { return *state.file_station.files.find("/photo/readme.txt")->content; }), "old")
        << "overwrite false skips what exists";
    // With overwrite true, the destination takes the source's content.
    call(command("file_copy_move")({ { "request", { { "paths", { "/docs/readme.txt" } }, { "dest_folder", "/photo" }, { "overwrite", true }, { "remove_src", false } } } }, device.state));
    EXPECT_EQ(device.nas.with_state([](fake::NasState& state) { return *state.file_station.files.find("/photo/readme.txt")->content; }), "Files of the fake device.\n");

    // Moving /docs into its own subfolder is accepted at start; only the task status reports the
    // refusal, 1001.
    auto into_itself = call(command("file_copy_move")({ { "request", { { "paths", { "/docs" } }, { "dest_folder", "/docs/Projects" }, { "remove_src", true } } } }, device.state));
    auto status = status_of("SYNO.FileStation.CopyMove", into_itself);
    EXPECT_EQ(status["success"], false);
    EXPECT_EQ(status["error"]["code"], 1001);

    auto missing = call(command("file_delete")({ { "request", { { "paths", { "/docs/none" } } } } }, device.state));
    // Deleting a missing path ends with 900 and a per-path list whose entry carries 408 and the
    // path.
    status = status_of("SYNO.FileStation.Delete", missing);
    EXPECT_EQ(status["error"]["code"], 900);
    EXPECT_EQ(status["error"]["errors"][0], Json::parse(R"({"code":408,"path":"/docs/none"})"));

    // FileStation_0 names no task on the Compress API here, which answers 599.
    auto unknown = session().send(entry_read("SYNO.FileStation.Compress", "3", "status", { { "taskid", "FileStation_0" } }));
    EXPECT_EQ((*unknown)["error"]["code"], 599);
}

TEST(FakeFileStation, ShareLinksAndDownloadsServeTheFile)
{
    SignedInDevice device;
    auto link = call(command("file_share_link")({ { "path", "/docs/readme.txt" } }, device.state));
    ASSERT_EQ(link["success"], true) << link.dump();
    auto url = link["data"]["links"][0]["url"].get<std::string>();
    EXPECT_TRUE(url.starts_with(device.nas.https_url() + "/sharing/")) << url;
    // The link is built under /sharing/ on the device's HTTPS address and leaves out the session
    // id.
    EXPECT_EQ(url.find(device.sid), std::string::npos) << "a share link never carries the session";

    http::Client client(http::ClientOptions { .connect_timeout = std::chrono::seconds(5), .tls = http::TlsCheck::AcceptAny }); // no time-out: the fake's reply ends it
    auto fetch = [&](std::string const& path) {
        // The command returns the address as a JSON string; it is fetched by a client that sends
        // no session of its own.
        auto address = call(command("file_download_url")({ { "path", path } }, device.state)).get<std::string>();
        auto response = client.send(http::Request { "GET", address, {}, "" });
        EXPECT_TRUE(response) << (response ? "" : response.error());
        return response ? *response : http::Response {};
    };
    auto text = fetch("/docs/readme.txt");
    EXPECT_EQ(text.status, 200);
    EXPECT_EQ(text.body, "Files of the fake device.\n");
    EXPECT_EQ(text.header("Content-Type"), "text/plain");

    auto picture = fetch("/photo/2026/beach.jpg");
    EXPECT_EQ(picture.header("Content-Type"), "image/jpeg");
    ASSERT_EQ(picture.body.size(), 245'760u);
    // The picture's bytes are generated on request: 245,760 of them, matching
    // file_station_generated_bytes from offset 0.
    EXPECT_EQ(picture.body, fake::file_station_generated_bytes(0, 245'760));

    auto missing = fetch("/docs/none.txt");
    // A missing file answers with the DSM error envelope carrying 408, not with file bytes.
    EXPECT_EQ(Json::parse(missing.body, nullptr, false), Json::parse(R"({"error":{"code":408},"success":false})"));

    // The same Download call made directly, without the address the command built, is refused with
    // 119.
    auto no_session = client.send(http::Request { "GET", device.nas.https_url() + "/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=%2Fdocs%2Freadme.txt", {}, "" });
    ASSERT_TRUE(no_session);
    EXPECT_EQ(Json::parse(no_session->body, nullptr, false)["error"]["code"], 119);
}

TEST(FakeFileStation, DemoDeviceHasSharedFoldersWithContent)
{
    fake::FakeNas::Options options;
    // The demo state replaces the default tree, so the shares differ from the default fake's
    // three.
    options.state = fake::demo_state();
    fake::FakeNas nas { std::move(options) };
    AppState state;
    auto session = SynologyApi::create(nas.address(), nas.https_port(), SynologyApi::Scheme::Https);
    // Sign-in happens directly through signin, and the session is stored into the AppState the
    // commands read.
    ASSERT_TRUE(signin::sign_in_session(session, { "demo", "demo" }));
    state.session->store(std::move(session));

    auto shares = call(command("file_list_shares")(Json::object(), state));
    std::vector<std::string> names;
    for (auto const& share : shares["data"]["shares"])
        names.push_back(share["name"]);
    // The demo's six shares, in name order.
    EXPECT_EQ(names, (Names { "docker", "home", "music", "photo", "public", "video" }));
    // The video folders hold playable files made from the test media.
    auto movies = call(command("file_list")({ { "request", { { "folder_path", "/video/Movies" } } } }, state));
    EXPECT_EQ(movies["data"]["total"], 3);
    // The second movie has a non-zero size, so the demo holds real file content.
    EXPECT_GT(movies["data"]["files"][1]["additional"]["size"].get<std::uint64_t>(), 0u);
}

// The road the page takes: nas_login, then the commands by name through the dispatcher.
TEST(FakeFileStation, CommandsRunByNameAfterSignIn)
{
    fake::FakeNas nas;
    // The dispatcher starts with an empty AppState, so file commands work only after nas_login
    // stores a session.
    Dispatcher dispatcher { AppState {}, command_table() };
    auto run = [&](std::string_view name, Json args) {
        std::promise<std::expected<std::string, std::string>> answered;
        auto outcome = answered.get_future();
        // handle answers through the callback; the promise turns that into a value the test waits
        // on for up to 30 seconds.
        EXPECT_TRUE(dispatcher.handle(name, std::move(args), [&](auto result) { answered.set_value(std::move(result)); })) << name;
        EXPECT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready) << name;
        return outcome.get();
    };
    // nas_login takes the full HTTPS URL of the fake, not a host and port.
    auto login = run("nas_login", { { "request", { { "address", nas.https_url() }, { "username", "admin" }, { "password", "admin-password" } } } });
    ASSERT_TRUE(login) << login.error();
    ASSERT_EQ(Json::parse(*login)["success"], true) << *login;

    auto created = run("file_create_folder", { { "request", { { "folder_path", "/photo/2026" }, { "name", "Picked" } } } });
    ASSERT_TRUE(created) << created.error();
    auto listing = run("file_list", { { "request", { { "folder_path", "/photo/2026" } } } });
    ASSERT_TRUE(listing) << listing.error();
    // The total of 3 includes the Picked folder just created.
    EXPECT_EQ(Json::parse(*listing)["data"]["total"], 3);
    auto url = run("file_download_url", { { "path", "/photo/2026/beach.jpg" } });
    ASSERT_TRUE(url);
    EXPECT_TRUE(Json::parse(*url).get<std::string>().starts_with(nas.https_url() + "/webapi/entry.cgi?api=SYNO.FileStation.Download")) << *url;

    auto logout = run("nas_logout", Json::object());
    ASSERT_TRUE(logout);
    // After logout, a file command fails inside the dispatcher with "Not connected" and never
    // reaches the device.
    auto after = run("file_list_shares", Json::object());
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(), "Not connected");
}

}
}

namespace tarvelo {
namespace {

// The demo shows recent dates: its files from the last days, a change the time it happened.
TEST(FakeFileStation, DemoDatesAreRecentAndChangesCarryTheirTime)
{
    auto const now = static_cast<std::int64_t>(std::time(nullptr));
    auto tree = fake::demo_file_tree();
    auto const* file = tree.find("/home/Documents/Welcome.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_LT(file->modified, now);
    // The demo file's time lies within the last week: 7 × 86,400 = 604,800 seconds before now.
    EXPECT_GT(file->modified, now - 7 * 86'400);
    // A folder added now is stamped with the time of the change, within the hour after now.
    auto const& folder = tree.add_folder("/home/Made today");
    EXPECT_GE(folder.modified, now);
    EXPECT_LT(folder.modified, now + 3600);
}

}
}
