// The web view's folders before it opens them: private, and no plain list left behind.

#include "window/website_data.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tarvelo::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test its own fresh folder under /tmp and removes it afterwards, together with
// everything inside.
class WebsiteDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable array. It
        // returns null on failure, and the ASSERT then ends SetUp.
        char pattern[] = "/tmp/tarvelo-website-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }
    fs::path const& root() const { return m_root; }

private:
    fs::path m_root;
};

std::string bytes_of(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Places a zero byte after each byte, so "ab" becomes "a\0b\0"; this is UTF-16LE only for ASCII
// input.
std::string utf16le(std::string const& ascii)
{
    std::string wide;
    for (char c : ascii)
        wide += std::string { c, '\0' };
    return wide;
}

// A failing ASSERT in this helper returns only from the helper, so the caller carries on.
void exec(sqlite3* database, std::string const& statement)
{
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(database, statement.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
}

// A local-storage database as WebKit writes it: keys as text, values as UTF-16 blobs.
void write_local_storage(fs::path const& path, char const* journal, bool remove_list)
{
    fs::create_directories(path.parent_path());
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
    exec(database, std::string("PRAGMA journal_mode=") + journal);
    // SQLite as built by default frees a deleted row's cells without wiping them
    // (Debian's build wipes them, but in WAL mode the log still holds the row).
    exec(database, "PRAGMA secure_delete=OFF");
    // The checkpoint would move the log into the file on close; WebKit's log outlives it.
    sqlite3_db_config(database, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // A UNIQUE key with REPLACE means that writing a key again replaces its row instead of
    // failing.
    exec(database, "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL)");
    auto insert = [&](std::string const& key, std::string const& value) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(database, "INSERT INTO ItemTable VALUES (?1, ?2)", -1, &statement, nullptr), SQLITE_OK);
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        auto const wide = utf16le(value);
        sqlite3_bind_blob(statement, 2, wide.data(), static_cast<int>(wide.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    };
    insert("theme", "dark");
    // The list row carries a password in clear text, stored as a UTF-16 blob so that the tests can
    // search for its UTF-16 bytes.
    insert(std::string(legacy_list_key), R"([{"id":"nas-1","password":"hunter2-in-the-clear"}])");
    // With remove_list set, the row is deleted, but with secure_delete off its bytes stay behind
    // in freed pages or in the WAL log. These leftover bytes are what the scrub has to clear.
    if (remove_list)
        exec(database, "DELETE FROM ItemTable WHERE key = 'tarvelos_nas_local-desktop'");
    sqlite3_close(database);
}

// Concatenates the database file with its -wal file; a missing log opens as a failed stream and
// adds nothing.
std::string on_disk(fs::path const& path)
{
    return bytes_of(path) + bytes_of(path.string() + "-wal");
}

TEST_F(WebsiteDataTest, APlainListMovedOutLeavesNoBytesOnDisk)
{
    std::string const password = utf16le("hunter2-in-the-clear");
    // Covers both journal modes and both folder layouts, each under its own folder.
    for (char const* journal : { "DELETE", "WAL" }) {
        for (auto const& relative : { fs::path("storage/AbC/dEf/LocalStorage/localstorage.sqlite3"),
                 fs::path("localstorage/app_localhost_0.localstorage") }) {
            auto const path = root() / journal / relative;
            write_local_storage(path, journal, true);
            // Confirms that the password bytes really are on disk first; without this, the check
            // after the scrub would pass without proving anything.
            ASSERT_NE(on_disk(path).find(password), std::string::npos) << journal << " " << relative << ": the written list is on disk";

            // The scrub is given only the journal folder, so it has to find the database several
            // folders down.
            scrub_local_storage(root() / journal);
            EXPECT_EQ(on_disk(path).find(password), std::string::npos) << journal << " " << relative;

            // After the scrub the database must still open, and the theme row must survive.
            sqlite3* database = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
            sqlite3_stmt* statement = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(database, "SELECT count(*) FROM ItemTable WHERE key = 'theme'", -1, &statement, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(statement, 0), 1) << "the other items stay";
            sqlite3_finalize(statement);
            sqlite3_close(database);
        }
    }
}

// While the list row is still present, the scrub must leave the file unchanged byte for byte.
TEST_F(WebsiteDataTest, AListNotYetMovedIsLeftForThePage)
{
    auto const path = root() / "storage/x/y/LocalStorage/localstorage.sqlite3";
    write_local_storage(path, "DELETE", false);
    auto const before = bytes_of(path);
    scrub_local_storage(root());
    EXPECT_EQ(bytes_of(path), before);
}

TEST_F(WebsiteDataTest, FoldersAreMadePrivateAndNarrowedWhenWider)
{
    // A zero umask keeps the process mask from narrowing the new folders, so a mode of 0700 must
    // come from prepare_website_data itself.
    auto const earlier = ::umask(0);
    auto const data = root() / "share" / "app.tarvelo.pro";
    auto const cache = root() / "cache" / "app.tarvelo.pro";
    // The cache folder is created ahead of time and widened to 0755 so that the test shows prepare
    // narrowing an existing folder. The data folder does not exist yet and must be created.
    fs::create_directories(cache);
    ::chmod(cache.c_str(), 0755);
    prepare_website_data(data, cache);
    ::umask(earlier);
    for (auto const& folder : { data, cache }) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        // Only the permission bits are compared: owner read, write and search, and nothing for
        // group or others.
        EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
    }
}

}
}
