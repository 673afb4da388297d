// Downloads into the download folder: the device's bytes under the file's own name,
// a taken name numbered, a failure that leaves nothing under a final name, names that
// stay inside the folder, and where the folder is.

#include "command/downloads.h"
#include "fake_nas/file_station/tree.h"
#include "fake_nas/photos/library.h"
#include "platform/download_file.h"
#include "session/download.h"
#include "support/signed_in_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using testing_support::SignedInDevice;

// Makes a unique empty folder under the system temp directory with mkdtemp, and removes it with
// everything inside when it goes out of scope.
struct TemporaryFolder {
    fs::path path;
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tarvelo-download-XXXXXX").string();
        // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable buffer;
        // data() of a non-const string is one.
        path = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { fs::remove_all(path); }
};

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty string, because
// nothing is copied from the unopened buffer.
std::string contents(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every name in the folder, hidden ones included.
std::set<std::string> names_in(fs::path const& folder)
{
    std::set<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Four downloads go into a folder that already holds a readme.txt. A free name is used as is, a
// taken one gets " (2)", " (3)" and so on before its extension, and the user's own file is never
// overwritten.
TEST(Downloads, SaveTheDevicesBytesUnderTheFilesNameAndNumberTakenNames)
{
    SignedInDevice device;
    TemporaryFolder folder;
    device.state.download_folder = folder.path / "Downloads"; // made when missing
    fs::create_directories(device.state.download_folder);
    {
        // The user's readme.txt takes that name first, so the device's readme has to become readme
        // (2).txt.
        std::ofstream(device.state.download_folder / "readme.txt") << "mine";
    }

    // The expected content of beach.jpg is 245,760 generated bytes, made the same way the fake
    // device makes them.
    auto const beach = fake::file_station_generated_bytes(0, 245'760);
    struct Case {
        char const* path;
        char const* name;
        std::string bytes;
    } const cases[] = {
        { "/photo/2026/beach.jpg", "beach.jpg", beach },
        { "/photo/2026/beach.jpg", "beach (2).jpg", beach },
        { "/photo/2026/beach.jpg", "beach (3).jpg", beach },
        { "/docs/readme.txt", "readme (2).txt", "Files of the fake device.\n" },
    };
    for (auto const& c : cases) {
        // The same id "d1" can be reused because each download has ended before the next one
        // starts.
        auto saved = device.value("file_download", { { "path", c.path }, { "id", "d1" } });
        EXPECT_EQ(saved["name"], c.name);
        EXPECT_EQ(fs::path(saved["path"].get<std::string>()), device.state.download_folder / c.name);
        EXPECT_EQ(contents(device.state.download_folder / c.name), c.bytes) << c.name;
    }
    EXPECT_EQ(contents(device.state.download_folder / "readme.txt"), "mine");
    EXPECT_EQ(names_in(device.state.download_folder),
        (std::set<std::string> { "beach.jpg", "beach (2).jpg", "beach (3).jpg", "readme.txt", "readme (2).txt" }));
    // Once every download has finished, the progress list is empty.
    EXPECT_EQ(device.value("download_progress"), Json::array());
}

TEST(Downloads, APhotoIsSavedUnderTheNameTheDeviceGivesKeptInsideTheFolder)
{
    SignedInDevice device;
    // One photo gets a name that climbs out of the folder, to show that the saved name is made
    // safe.
    device.with_state([](fake::NasState& state) { state.photos.personal.items[1].filename = "../../.profile"; });
    TemporaryFolder folder;
    device.state.download_folder = folder.path;
    auto url = device.value("photo_download_url", { { "request", { { "ids", { 11 } } } } }).get<std::string>();
    // The photo's URL is fetched directly, without certificate checks, to get the bytes the saved
    // file must match.
    auto expected = http::Client({ {}, {}, http::TlsCheck::AcceptAny }).send({ "GET", url, {}, {} });
    ASSERT_TRUE(expected && expected->status == 200);

    auto one = device.value("photo_download", { { "request", { { "ids", { 11 } } } }, { "id", "p" } });
    EXPECT_EQ(one["name"], "harbour.jpg");
    EXPECT_EQ(contents(folder.path / "harbour.jpg"), expected->body);
    auto escaping = device.value("photo_download", { { "request", { { "ids", { 12 } } } }, { "id", "p" } });
    // Each '/' becomes '_' and leading dots are stripped: "../../.profile" turns into
    // ".._.._.profile" and then "_.._.profile".
    EXPECT_EQ(escaping["name"], "_.._.profile");
    auto several = device.value("photo_download", { { "request", { { "ids", { 11, 13 } } } }, { "id", "p" } });
    // Several ids are saved as one zip under the name the device gives.
    EXPECT_EQ(several["name"], "SynologyPhotos.zip");
    EXPECT_EQ(names_in(folder.path), (std::set<std::string> { "harbour.jpg", "_.._.profile", "SynologyPhotos.zip" }));
}

TEST(Downloads, AFailedDownloadLeavesNothingUnderAFinalName)
{
    SignedInDevice device;
    // cut_after makes the fake device stop sending beach.jpg after 100,000 of its 245,760 bytes.
    device.with_state([](fake::NasState& state) { state.file_station.files.find("/photo/2026/beach.jpg")->cut_after = 100'000; });
    TemporaryFolder folder;
    device.state.download_folder = folder.path;
    Json const readme { { "path", "/docs/readme.txt" }, { "id", "a" } };
    // Each case is one way a download can fail, paired with how its error message starts: a body
    // cut short, a device error code, a status other than 200, and a connection closed on two
    // attempts before the response head.
    struct Case {
        char const* label;
        Json args;
        std::optional<fake::Fault> fault;
        char const* error_start;
    } const cases[] = {
        { "cut midway", { { "path", "/photo/2026/beach.jpg" }, { "id", "a" } }, std::nullopt, "The download stopped before its end: " },
        { "refused", { { "path", "/photo/2026/none.jpg" }, { "id", "a" } }, std::nullopt, "The device refused the download (error 408)" },
        { "another status", readme, fake::Fault::http_status("SYNO.FileStation.Download", 500, "oops"),
            "The device answered 500 Internal Server Error instead of the file" },
        { "closed before the head", readme, fake::Fault::close("SYNO.FileStation.Download").repeat(2), "The download could not start: " },
    };
    for (auto const& c : cases) {
        if (c.fault)
            device.nas.script(*c.fault);
        auto result = device.run("file_download", c.args);
        ASSERT_FALSE(result) << c.label;
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << c.label << ": " << result.error();
        // names_in counts hidden names too, so an empty folder shows that no partial file
        // survives, whether under a final name or a temporary one.
        EXPECT_EQ(names_in(folder.path), std::set<std::string> {}) << c.label;
    }
    EXPECT_EQ(device.value("download_progress"), Json::array());

    // A write that fails (the folder cannot be made) is an error too.
    {
        // A plain file stands where a folder is needed, so creating the download folder below it
        // fails.
        std::ofstream(folder.path / "file") << "x";
    }
    device.state.download_folder = folder.path / "file" / "below";
    EXPECT_FALSE(device.run("file_download", { { "path", "/docs/readme.txt" }, { "id", "a" } }));
}

TEST(Downloads, ProgressCountsToTheEndAndAnIdRunsOnce)
{
    SignedInDevice device;
    TemporaryFolder folder;
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> seen;
    // The URL comes from the command, then download_device_file is called directly so its progress
    // callback can be watched.
    auto url = device.value("file_download_url", { { "path", "/photo/2026/beach.jpg" } }).get<std::string>();
    auto saved = download_device_file(download_client(device.session()), url, folder.path, "beach.jpg",
        [&](std::uint64_t received, std::optional<std::uint64_t> total) { seen.emplace_back(received, total); });
    ASSERT_TRUE(saved) << saved.error();
    // There are at least two reports. The first is 0 of the known total, the last is the full
    // 245,760, and received strictly grows between reports.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), std::pair(std::uint64_t(0), std::optional<std::uint64_t>(245'760)));
    EXPECT_EQ(seen.back(), std::pair(std::uint64_t(245'760), std::optional<std::uint64_t>(245'760)));
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i - 1].first, seen[i].first);

    device.state.download_folder = folder.path;
    // A download already recorded under "busy" shows in download_progress with its name and byte
    // counts.
    device.state.downloads->lock()->emplace("busy", RunningDownload { "other.jpg", 10, 20 });
    EXPECT_EQ(device.value("download_progress"), Json::parse(R"([{"id":"busy","name":"other.jpg","received":10,"total":20}])"));
    // Clearing the fake device's request log lets the last check prove that no download request
    // was sent.
    device.nas.clear_requests();
    auto again = device.run("file_download", { { "path", "/docs/readme.txt" }, { "id", "busy" } });
    ASSERT_FALSE(again);
    // A second download with a running id is refused before any request reaches the device.
    EXPECT_EQ(again.error(), "A download with the id busy runs already");
    EXPECT_TRUE(device.nas.requests_for("SYNO.FileStation.Download").empty());
}

TEST(Downloads, FileNamesStayInsideTheFolder)
{
    // safe_file_name keeps ordinary names and turns '/', backslash, newline and carriage return
    // into '_'. It strips leading dots and answers "download" for a name left empty.
    struct Case {
        char const* name;
        char const* safe;
    } const cases[] = {
        { "report.pdf", "report.pdf" },
        { "../../etc/passwd", "_.._etc_passwd" },
        { "..", "download" },
        { ".bashrc", "bashrc" },
        { "a\\b", "a_b" },
        { "line\nbreak\r", "line_break_" },
        { "", "download" },
        { "invoice\u202Efdp.exe", "invoice\u202Efdp.exe" }, // shown with its control marked; the name is the device's
    };
    for (auto const& c : cases)
        EXPECT_EQ(safe_file_name(c.name), c.safe) << c.name;
}

// user_download_folder reads XDG_DOWNLOAD_DIR from user-dirs.dirs in XDG_CONFIG_HOME, else in
// ~/.config. It accepts only a quoted value that is absolute or that names a folder below $HOME,
// and falls back to Downloads in HOME otherwise.
TEST(Downloads, TheFolderIsTheUsersDownloadDirElseDownloadsInHome)
{
    TemporaryFolder home;
    // HOME and XDG_CONFIG_HOME are pointed at the temporary folder for this test, so their old
    // values are saved here and restored at the end.
    std::string const saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::optional<std::string> saved_config;
    if (char const* config = std::getenv("XDG_CONFIG_HOME"))
        saved_config = config;
    ::setenv("HOME", home.path.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    struct Case {
        char const* label;
        std::optional<std::string> dirs_file; // ~/.config/user-dirs.dirs
        fs::path folder;
    } const cases[] = {
        { "no dirs file", std::nullopt, home.path / "Downloads" },
        { "below home", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n", home.path / "Fetched" },
        { "absolute", "XDG_DOWNLOAD_DIR=\"/srv/incoming\"\n", "/srv/incoming" },
        { "the home folder itself", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", home.path / "Downloads" },
        { "relative", "XDG_DOWNLOAD_DIR=\"Fetched\"\n", home.path / "Downloads" },
        { "unquoted", "XDG_DOWNLOAD_DIR=$HOME/Fetched\n", home.path / "Downloads" },
    };
    for (auto const& c : cases) {
        // Each case starts with no config folder, so an earlier case's dirs file cannot leak into
        // it.
        fs::remove_all(home.path / ".config");
        if (c.dirs_file) {
            fs::create_directories(home.path / ".config");
            std::ofstream(home.path / ".config" / "user-dirs.dirs") << *c.dirs_file;
        }
        // "$HOME/" on its own names the home folder itself, which is not accepted as a download
        // folder.
        EXPECT_EQ(user_download_folder(), c.folder) << c.label;
    }
    // XDG_CONFIG_HOME names where the dirs file is.
    fs::create_directories(home.path / "config");
    std::ofstream(home.path / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Elsewhere\"\n";
    ::setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
    // ~/.config still holds the last case's file, so getting Elsewhere shows that XDG_CONFIG_HOME
    // is read instead.
    EXPECT_EQ(user_download_folder(), home.path / "Elsewhere");

    ::setenv("HOME", saved_home.c_str(), 1);
    // XDG_CONFIG_HOME is unset again when it was unset before, rather than being set to an empty
    // value.
    if (saved_config)
        ::setenv("XDG_CONFIG_HOME", saved_config->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}
}
