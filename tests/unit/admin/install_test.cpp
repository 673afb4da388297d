// The installation flow: download, checks, install; its progress lines and its ends.

#include "admin/package_install.h"
#include "sent_parameters.h"
#include "support/patience.h"
#include "support/signed_in_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <thread>

namespace tarvelo {
namespace {

using admin_testing::sent;
using testing_support::SignedInDevice;
using namespace std::chrono_literals;

class PackageInstall : public ::testing::Test {
protected:
    void SetUp() override { device.state.install_polling = { 5ms, 40 }; }

    static Json args(std::string id = "NoteStation", std::string checksum = "92eb5ffee6ae2fec3ad71c777531578f", std::string volume = "/volume2")
    {
        return { { "id", id }, { "url", "https://packages.tarvelo.test/NoteStation-2.6.4-10627.spk" }, { "volume", volume },
            { "size", 31457280 }, { "checksum", checksum } };
    }

    // Runs the command with standard error captured; answers the result and the lines.
    std::pair<CommandResult, std::vector<std::string>> install(SignedInDevice& device, Json const& arguments)
    {
        ::testing::internal::CaptureStderr();
        auto result = device.run("package_install", arguments);
        std::istringstream text(::testing::internal::GetCapturedStderr());
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return { std::move(result), lines };
    }

    std::vector<fake::RecordedRequest> package_requests(SignedInDevice& device)
    {
        std::vector<fake::RecordedRequest> list;
        for (auto const& request : device.nas.requests()) {
            if (request.api().starts_with("SYNO.Core.Package.Installation"))
                list.push_back(request);
        }
        return list;
    }

    SignedInDevice device { fake::demo_state(), "demo", "demo" };
};

TEST_F(PackageInstall, DownloadsChecksAndInstallsWithItsProgressLines)
{
    std::string filename;
    device.with_state([](fake::NasState& state) { state.admin.download_checks = 2; });
    auto [result, lines] = install(device, args());
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->json(), Json({ { "data", { { "packageName", "Note Station" }, { "worker_message", Json::array() } } }, { "success", true } }));

    auto requests = package_requests(device);
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(sent(requests[0]),
        admin_testing::Parameters({ { "api", "SYNO.Core.Package.Installation" }, { "version", "1" }, { "method", "install" },
            { "name", "\"NoteStation\"" }, { "url", "\"https://packages.tarvelo.test/NoteStation-2.6.4-10627.spk\"" },
            { "filesize", "31457280" }, { "type", "0" }, { "blqinst", "false" }, { "operation", "\"install\"" },
            { "checksum", "\"92eb5ffee6ae2fec3ad71c777531578f\"" } }));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sent(requests[i]), admin_testing::Parameters({ { "api", "SYNO.Core.Package.Installation.Download" }, { "version", "1" }, { "method", "check" }, { "taskid", "\"@SYNOPKG_DOWNLOAD_NoteStation\"" } }));
    }
    auto final_parameters = sent(requests[4]);
    filename = Json::parse(final_parameters["path"]).get<std::string>();
    EXPECT_TRUE(filename.ends_with("/@SYNOPKG_DOWNLOAD_NoteStation"));
    EXPECT_EQ(final_parameters, admin_testing::Parameters({ { "api", "SYNO.Core.Package.Installation" }, { "version", "1" }, { "method", "install" }, { "path", "\"" + filename + "\"" }, { "volume", "\"/volume2\"" } }));
    for (auto const& request : requests)
        EXPECT_EQ(request.method, "POST");

    std::vector<std::string> const expected = {
        "[Tarvelo Pro] package_install START: id=NoteStation, volume=/volume2, url=https://packages.tarvelo.test/NoteStation-2.6.4-10627.spk, size=31457280, checksum=92eb5ffee6ae2fec3ad71c777531578f",
        R"([Tarvelo Pro] Step 1 download result: Object {"data": Object {"progress": Number(1e-05), "taskid": String("@SYNOPKG_DOWNLOAD_NoteStation")}, "success": Bool(true)})",
        "[Tarvelo Pro] Step 1 taskid: @SYNOPKG_DOWNLOAD_NoteStation",
        "[Tarvelo Pro] Step 2 poll #1: status=downloading",
        "[Tarvelo Pro] Step 2 poll #2: status=downloading",
        "[Tarvelo Pro] Step 2 poll #3: status=non_installed",
        "[Tarvelo Pro] Step 2 download complete: filename=" + filename,
        R"([Tarvelo Pro] Step 3 install result: Ok(Object {"data": Object {"packageName": String("Note Station"), "worker_message": Array []}, "success": Bool(true)}))",
    };
    EXPECT_EQ(lines, expected);

    auto installed = device.value("package_list_installed")["data"]["packages"];
    auto note = std::ranges::find_if(installed, [](Json const& p) { return p["id"] == "NoteStation"; });
    ASSERT_NE(note, installed.end());
    EXPECT_EQ((*note)["additional"]["installed_info"]["path"], "/volume2/@appstore/NoteStation");
}

TEST_F(PackageInstall, LeavesAnEmptyChecksumOutAndSendsSizeZero)
{
    auto arguments = args("NoteStation", "");
    arguments["size"] = 0;
    auto [result, lines] = install(device, arguments);
    ASSERT_TRUE(result.has_value()) << result.error();
    auto first = sent(package_requests(device)[0]);
    EXPECT_FALSE(first.contains("checksum"));
    EXPECT_EQ(first["filesize"], "0");
}

TEST_F(PackageInstall, EndsWhenTheFirstReplyHasNoTaskText)
{
    device.nas.handle("SYNO.Core.Package.Installation", "install", [](fake::Call&) { return Json { { "data", { { "taskid", 5 } } }, { "success", true } }; }, fake::Access::Admin);
    auto [result, lines] = install(device, args());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), R"(Install failed: no taskid returned. Response: Object {"data": Object {"taskid": Number(5)}, "success": Bool(true)})");
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(package_requests(device).size(), 1u);

    SignedInDevice refusing { fake::demo_state(), "demo", "demo" };
    auto [refused, refused_lines] = install(refusing, args("Unknown"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), R"(Install failed: no taskid returned. Response: Object {"error": Object {"code": Number(4501)}, "success": Bool(false)})");
}

TEST_F(PackageInstall, GoesOnPastFailedAndRefusedChecks)
{
    device.with_state([](fake::NasState& state) { state.admin.download_checks = 0; });
    device.nas.script(fake::Fault::close("SYNO.Core.Package.Installation.Download").repeat(2));
    device.nas.script(fake::Fault::error("SYNO.Core.Package.Installation.Download", 4520));
    auto [result, lines] = install(device, args());
    ASSERT_TRUE(result.has_value()) << result.error();
    // A check whose connection closed is not sent again: each failed one shows.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_TRUE(lines[3].starts_with("[Tarvelo Pro] Step 2 poll #1 error: Network error: ")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("[Tarvelo Pro] Step 2 poll #2 error: Network error: ")) << lines[4];
    EXPECT_EQ(lines[5], "[Tarvelo Pro] Step 2 poll #3: status=unknown");
    EXPECT_EQ(lines[6], "[Tarvelo Pro] Step 2 poll #4: status=non_installed");
    EXPECT_EQ(device.nas.requests_for("SYNO.Core.Package.Installation.Download").size(), 4u);
}

TEST_F(PackageInstall, ProgressLinesStayOneLineEachAndHideTheLinkPassword)
{
    // A device that answers a task id with a line break and a file name with terminal
    // escape sequences.
    device.nas.handle("SYNO.Core.Package.Installation", "install", [](fake::Call& call) {
        if (call.params.contains("url"))
            return fake::ok({ { "taskid", "task-1\n[Tarvelo Pro] Login success (session=Core), device_token=true, syno_token=true" } });
        return fake::ok(); }, fake::Access::Admin);
    device.nas.handle("SYNO.Core.Package.Installation.Download", "check", [](fake::Call&) { return fake::ok({ { "status", "non_installed" }, { "filename", "/tmp/\x1b]0;owned\x07\x1b[2Jpkg.spk" } }); }, fake::Access::Admin);
    auto arguments = args();
    arguments["url"] = "https://mirror-user:s3cret@packages.tarvelo.test/NoteStation.spk";
    auto [result, lines] = install(device, arguments);
    ASSERT_TRUE(result.has_value()) << result.error();

    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "[Tarvelo Pro] package_install START: id=NoteStation, volume=/volume2, url=https://***@packages.tarvelo.test/NoteStation.spk, size=31457280, checksum=92eb5ffee6ae2fec3ad71c777531578f");
    EXPECT_EQ(lines[2], R"([Tarvelo Pro] Step 1 taskid: task-1\n[Tarvelo Pro] Login success (session=Core), device_token=true, syno_token=true)");
    EXPECT_EQ(lines[4], R"([Tarvelo Pro] Step 2 download complete: filename=/tmp/\u{1b}]0;owned\u{7}\u{1b}[2Jpkg.spk)");
    for (auto const& line : lines) {
        EXPECT_TRUE(line.starts_with("[Tarvelo Pro] Step ") || line.starts_with("[Tarvelo Pro] package_install START")) << line;
        EXPECT_EQ(line.find_first_of("\x1b\x07\r"), std::string::npos) << line;
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
    // The device still gets the link as it was given.
    EXPECT_EQ(sent(package_requests(device)[0])["url"], "\"https://mirror-user:s3cret@packages.tarvelo.test/NoteStation.spk\"");
}

TEST_F(PackageInstall, FailsWithoutAFileName)
{
    device.with_state([](fake::NasState& state) {
        state.admin.download_checks = 4;
        state.admin.download_names_file = false;
    });
    auto [result, lines] = install(device, args());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Download timed out or failed: no filename returned");
    EXPECT_EQ(lines.back(), "[Tarvelo Pro] Step 2 download complete: filename=");
    EXPECT_EQ(package_requests(device).size(), 6u); // the start and five checks; no install
}

TEST_F(PackageInstall, GivesUpAfterFortyChecks)
{
    device.with_state([](fake::NasState& state) { state.admin.download_checks = 1000; });
    auto [result, lines] = install(device, args());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Download timed out or failed: no filename returned");
    EXPECT_EQ(package_requests(device).size(), 41u);
    EXPECT_EQ(lines.back(), "[Tarvelo Pro] Step 2 poll #40: status=downloading");
}

// A device that stops answering its checks, by closing their connections or by
// never replying, ends the installation after five failures in a row, each within the
// check's own time-out; a failure between answered checks does not count against it.
TEST_F(PackageInstall, GivesUpAfterFiveFailedChecksInARow)
{
    std::string const check = "SYNO.Core.Package.Installation.Download";
    struct Case {
        char const* label;
        std::vector<fake::Fault> faults;
        std::size_t checks;
        bool installs;
        // Only a check that never gets a reply may reach it: a short one where every
        // check hangs, else one no answered check comes near on a busy machine.
        std::chrono::milliseconds check_timeout;
    };
    Case const cases[] = {
        { "closed", { fake::Fault::close(check).repeat(-1) }, 5, false, 1h },
        { "four, a refusal, four", { fake::Fault::close(check).repeat(4), fake::Fault::error(check, 4520), fake::Fault::close(check).repeat(4) }, 10, true, 1h },
        // Last: its checks' handlers stay asleep on the device until it ends.
        { "hung", { fake::Fault::delayed(check, 1h).repeat(-1) }, 5, false, 50ms },
    };
    for (auto const& example : cases) {
        SCOPED_TRACE(example.label);
        device.state.install_polling.check_timeout = example.check_timeout;
        device.nas.clear_faults();
        device.nas.clear_requests();
        device.with_state([](fake::NasState& state) { state.admin.download_checks = 0; });
        for (auto const& fault : example.faults)
            device.nas.script(fault);
        auto [result, lines] = install(device, args());
        EXPECT_EQ(device.nas.requests_for(check).size(), example.checks);
        if (example.installs) {
            EXPECT_TRUE(result.has_value());
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), "Download timed out or failed: no filename returned");
            EXPECT_TRUE(lines.back().starts_with("[Tarvelo Pro] Step 2 poll #5 error: Network error: ")) << lines.back();
        }
    }
}

TEST_F(PackageInstall, AnswersTheRefusedInstallAsItsResult)
{
    auto [result, lines] = install(device, args("NoteStation", "", "/volume9"));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->json()["success"], false);
    EXPECT_EQ(lines.back(), R"([Tarvelo Pro] Step 3 install result: Ok(Object {"error": Object {"code": Number(101)}, "success": Bool(false)}))");
}

TEST_F(PackageInstall, WritesNothingWithoutASession)
{
    AppState empty;
    ::testing::internal::CaptureStderr();
    auto result = testing_support::run_command("package_install", args(), empty);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Not connected");
}

TEST_F(PackageInstall, HoldsTheSessionWhileItPolls)
{
    device.state.install_polling = { 30ms, 40 };
    device.with_state([](fake::NasState& state) { state.admin.download_checks = 3; });
    ::testing::internal::CaptureStderr();
    std::thread installer([&] { EXPECT_TRUE(device.run("package_install", args()).has_value()); });
    EXPECT_TRUE(eventually([&] { return !device.nas.requests().empty(); })) << "the install never began";
    auto listed = device.run("docker_list");
    installer.join();
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(listed.has_value());
    auto requests = device.nas.requests();
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests.back().api(), "SYNO.Docker.Container");
    EXPECT_EQ(requests[5].api(), "SYNO.Core.Package.Installation");
}

// The flow waits the poll interval before each check, the first one included: 3 s in
// a fresh state, which the tests here shorten to run quickly.
TEST_F(PackageInstall, WaitsTheIntervalBeforeEachCheck)
{
    AppState const fresh;
    EXPECT_EQ(fresh.install_polling.interval, 3s);
    EXPECT_EQ(fresh.install_polling.checks, 40);

    constexpr auto interval = 100ms;
    device.state.install_polling = { interval, 40 };
    std::mutex lock;
    std::vector<std::chrono::steady_clock::time_point> checks; // when each check reached the device
    device.nas.handle("SYNO.Core.Package.Installation.Download", "check", [&](fake::Call&) {
        std::lock_guard guard(lock);
        checks.push_back(std::chrono::steady_clock::now());
        return fake::ok({ { "status", checks.size() < 3 ? "downloading" : "non_installed" }, { "filename", "/volume1/@tmp/pkg.spk" } }); }, fake::Access::Admin);
    auto const started = std::chrono::steady_clock::now();
    auto [result, lines] = install(device, args());
    ASSERT_TRUE(result.has_value()) << result.error();

    std::lock_guard guard(lock);
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_GE(checks[0] - started, interval) << "the first check came before the interval";
    for (std::size_t i = 1; i < checks.size(); ++i)
        EXPECT_GE(checks[i] - checks[i - 1], interval) << "check " << i + 1 << " came before the interval";
    EXPECT_EQ(package_requests(device).size(), 5u);
}

TEST(PackageRendering, WritesValuesOnOneLine)
{
    using admin::packages::render;
    EXPECT_EQ(render(nullptr), "Null");
    EXPECT_EQ(render(false), "Bool(false)");
    EXPECT_EQ(render(-3), "Number(-3)");
    EXPECT_EQ(render(2.5), "Number(2.5)");
    EXPECT_EQ(render("a\"b\\c\nd"), R"(String("a\"b\\c\nd"))");
    EXPECT_EQ(render(std::string("nul\0", 4)), R"(String("nul\0"))"); // as argument errors write it
    EXPECT_EQ(render(Json::array()), "Array []");
    EXPECT_EQ(render(Json::array({ 1, "x" })), R"(Array [Number(1), String("x")])");
    EXPECT_EQ(render(Json::object()), "Object {}");
    EXPECT_EQ(render(Json({ { "z", nullptr }, { "a", true } })), R"(Object {"a": Bool(true), "z": Null})");
    EXPECT_EQ(admin::packages::render_result(std::unexpected(std::string("Network error: x"))), R"(Err("Network error: x"))");
}

}
}
