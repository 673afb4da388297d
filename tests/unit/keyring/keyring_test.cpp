// The store's master key against a real Secret Service: gnome-keyring on a D-Bus
// session of this program's own. main() starts the session and the keyring and runs
// the tests inside it. Each step that an app or tarvelo-host would take runs in a
// process of its own (the keyring is asked once per process); this process itself
// never talks to the bus, and checks the keyring with secret-tool.

#include "base/app_info.h"
#include "base/base64.h"
#include "store/encrypted_store.h"
#include "store/master_key.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvelo::testing {
namespace {

namespace fs = std::filesystem;

constexpr char const* session_marker = "TARVELO_KEYRING_TEST_SESSION";

std::string contents(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    return buffer.str();
}

void write(fs::path const& path, std::string const& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

std::string run(std::string const& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        ::pclose(pipe);
    }
    return output;
}

// The item as another program sees it; empty when there is none (or it is locked).
std::string keyring_item()
{
    return run("secret-tool lookup xdg:schema app.tarvelo.pro key master 2>/dev/null");
}

void put_keyring_item(std::string const& key)
{
    run("printf '%s' '" + base64::encode(key) + "' | secret-tool store --label=test xdg:schema app.tarvelo.pro key master");
}

enum class Bus {
    Session, // the keyring answers
    None,    // a headless process: no session bus
};

// Runs `step` in a new process, as the next start of the app would; answers what it wrote.
std::string in_process(Bus bus, std::function<std::string()> const& step)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (bus == Bus::None)
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto outcome = step();
        bool const sent = ::write(pipe_ends[1], outcome.data(), outcome.size()) == static_cast<ssize_t>(outcome.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    std::string outcome;
    char buffer[1024];
    ssize_t count;
    while ((count = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        outcome.append(buffer, static_cast<std::size_t>(count));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return outcome;
}

std::string loaded(std::string const& user, std::string const& entry)
{
    auto text = store::load(user, entry);
    if (!text)
        return "error: " + text.error();
    return *text ? **text : "none";
}

std::string saved(std::string const& user, std::string const& entry, std::string const& value)
{
    auto result = store::save(user, entry, value);
    return result ? "saved" : "error: " + result.error();
}

std::string place()
{
    auto where = store::key_place("local-desktop");
    if (!where)
        return "error: " + where.error();
    return *where == store::MasterKeyPlace::Keyring ? "keyring" : "file";
}

class KeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv(session_marker))
            GTEST_SKIP() << "no keyring session (gnome-keyring, dbus-run-session or secret-tool missing)";
        char pattern[] = "/tmp/tarvelo-keyring-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_home = pattern;
        ::setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
        run("secret-tool clear xdg:schema app.tarvelo.pro key master 2>/dev/null");
        ASSERT_EQ(keyring_item(), "");
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!m_home.empty())
            fs::remove_all(m_home, ignored);
    }
    fs::path folder() const { return m_home / app_info::identifier; }
    fs::path key_file() const { return folder() / ".master.key"; }

private:
    fs::path m_home;
};

TEST_F(KeyringTest, ANewKeyGoesIntoTheKeyringAndNoFileIsWritten)
{
    EXPECT_EQ(in_process(Bus::Session, [] { return saved("local-desktop", "nas_connections", "[1]") + " " + place(); }),
        "saved keyring");
    EXPECT_FALSE(fs::exists(key_file()));
    auto item = base64::decode(keyring_item());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->size(), 32u);
    EXPECT_EQ(in_process(Bus::Session, [] { return loaded("local-desktop", "nas_connections"); }), "[1]");
}

TEST_F(KeyringTest, AnEarlierKeyFileMovesIntoTheKeyringOnceItOpensTheEntries)
{
    ASSERT_EQ(in_process(Bus::None, [] { return saved("local-desktop", "nas_connections", "[1]") + " " + place(); }),
        "saved file");
    auto const file_key = contents(key_file());
    ASSERT_EQ(file_key.size(), 32u);
    auto const store_before = contents(folder() / "localdesktop.enc");

    // A key file that does not open the entries (here: another key) never moves.
    write(key_file(), std::string(32, 'x'));
    EXPECT_EQ(in_process(Bus::Session, [] { return loaded("local-desktop", "nas_connections"); }),
        "error: Decryption failed (wrong key or corrupted data)");
    EXPECT_EQ(keyring_item(), "");
    EXPECT_EQ(contents(key_file()), std::string(32, 'x'));

    write(key_file(), file_key);
    EXPECT_EQ(in_process(Bus::Session, [] { return loaded("local-desktop", "nas_connections") + " " + place(); }),
        "[1] keyring");
    EXPECT_EQ(base64::decode(keyring_item()), file_key);
    EXPECT_FALSE(fs::exists(key_file()));
    EXPECT_EQ(contents(folder() / "localdesktop.enc"), store_before); // the entries are as they were

    EXPECT_EQ(in_process(Bus::Session, [] { return loaded("local-desktop", "nas_connections"); }), "[1]");
}

TEST_F(KeyringTest, WithItemAndFileTheItemWinsOnceItOpensTheEntries)
{
    ASSERT_EQ(in_process(Bus::None, [] { return saved("local-desktop", "nas_connections", "[1]"); }), "saved");
    auto const file_key = contents(key_file());

    // An item that opens nothing here: the file's key serves, and both stay.
    put_keyring_item(std::string(32, 'y'));
    EXPECT_EQ(in_process(Bus::Session, [] { return loaded("local-desktop", "nas_connections") + " " + place(); }), "[1] file");
    EXPECT_EQ(contents(key_file()), file_key);
    EXPECT_EQ(base64::decode(keyring_item()), std::string(32, 'y'));

    // The right item: it wins and the file goes.
    put_keyring_item(file_key);
    write(key_file(), std::string(32, 'z'));
    EXPECT_EQ(in_process(Bus::Session, [] { return loaded("local-desktop", "nas_connections") + " " + place(); }), "[1] keyring");
    EXPECT_FALSE(fs::exists(key_file()));
}

// After the move the key is in the keyring alone: a later start without it (a headless
// session, a keyring that is gone) must fail loudly and make no key.
TEST_F(KeyringTest, AKeyringThatGoesAwayNeverLeadsToANewKey)
{
    ASSERT_EQ(in_process(Bus::Session, [] { return saved("local-desktop", "nas_connections", "[1]"); }), "saved");
    auto const store_before = contents(folder() / "localdesktop.enc");
    std::string const error = "error: Storage error: the master key file .master.key is missing and the keyring does not give the key "
                              "(no session bus), so the saved passwords cannot be opened; nothing was changed";
    EXPECT_EQ(in_process(Bus::None, [] { return loaded("local-desktop", "nas_connections"); }), error);
    EXPECT_EQ(in_process(Bus::None, [] { return saved("local-desktop", "nas_connections", "[2]"); }), error);
    EXPECT_FALSE(fs::exists(key_file()));
    EXPECT_EQ(contents(folder() / "localdesktop.enc"), store_before);

    // Within one process the key is looked up once: the keyring may go meanwhile.
    EXPECT_EQ(in_process(Bus::Session, [] {
        auto first = loaded("local-desktop", "nas_connections");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto second = saved("local-desktop", "nas_connections", "[3]");
        return first + " " + second + " " + loaded("local-desktop", "nas_connections");
    }),
        "[1] saved [3]");
}

// Two processes at once (the app and tarvelo-host, or the app started twice): one key
// for both, no save lost, and the earlier file's key moved once.
TEST_F(KeyringTest, TwoProcessesAtOnceAgreeOnTheKey)
{
    auto together = [](std::function<std::string(int)> const& step) {
        int start[2];
        if (::pipe(start) != 0)
            return std::vector<std::string> { "pipe failed" };
        std::vector<pid_t> children;
        std::vector<int> outputs;
        for (int process = 0; process < 2; ++process) {
            int out[2];
            if (::pipe(out) != 0)
                return std::vector<std::string> { "pipe failed" };
            pid_t child = ::fork();
            if (child == 0) {
                ::close(start[1]);
                ::close(out[0]);
                char go;
                // The go is the parent closing its end: the read answers 0 then.
                if (::read(start[0], &go, 1) < 0)
                    ::_exit(1);
                auto outcome = step(process);
                bool const sent = ::write(out[1], outcome.data(), outcome.size()) == static_cast<ssize_t>(outcome.size());
                ::_exit(sent ? 0 : 1);
            }
            ::close(out[1]);
            children.push_back(child);
            outputs.push_back(out[0]);
        }
        ::close(start[0]);
        ::close(start[1]);
        std::vector<std::string> outcomes;
        for (std::size_t index = 0; index < children.size(); ++index) {
            std::string outcome;
            char buffer[1024];
            ssize_t count;
            while ((count = ::read(outputs[index], buffer, sizeof buffer)) > 0)
                outcome.append(buffer, static_cast<std::size_t>(count));
            ::close(outputs[index]);
            int status = 0;
            ::waitpid(children[index], &status, 0);
            outcomes.push_back(outcome);
        }
        return outcomes;
    };

    auto first_saves = together([](int process) {
        std::string outcome;
        for (int index = 0; index < 20; ++index)
            outcome += saved("local-desktop", "p" + std::to_string(process) + "-" + std::to_string(index), "v") + ";";
        return outcome;
    });
    std::string all_saved;
    for (int index = 0; index < 20; ++index)
        all_saved += "saved;";
    EXPECT_EQ(first_saves, (std::vector<std::string> { all_saved, all_saved }));
    EXPECT_FALSE(fs::exists(key_file()));
    EXPECT_EQ(in_process(Bus::Session, [] {
        std::string outcome;
        for (int process = 0; process < 2; ++process)
            for (int index = 0; index < 20; ++index)
                outcome += loaded("local-desktop", "p" + std::to_string(process) + "-" + std::to_string(index));
        return outcome;
    }),
        std::string(40, 'v'));

    // An earlier version's key file, found by two processes at once.
    auto const keyring_key = *base64::decode(keyring_item());
    run("secret-tool clear xdg:schema app.tarvelo.pro key master");
    write(key_file(), keyring_key);
    ::chmod(key_file().c_str(), 0600);
    auto loads = together([](int) { return loaded("local-desktop", "p0-0") + " " + place(); });
    EXPECT_EQ(loads, (std::vector<std::string> { "v keyring", "v keyring" }));
    EXPECT_EQ(base64::decode(keyring_item()), keyring_key);
    EXPECT_FALSE(fs::exists(key_file()));
}

// Last, since it locks the session's keyring.
TEST_F(KeyringTest, ALockedKeyringNeverLeadsToANewKey)
{
    ASSERT_EQ(in_process(Bus::Session, [] { return saved("local-desktop", "nas_connections", "[1]"); }), "saved");
    auto const store_before = contents(folder() / "localdesktop.enc");
    run("secret-tool lock --collection=login >/dev/null 2>&1");
    std::string const error = "error: Storage error: the master key file .master.key is missing and the keyring does not give the key "
                              "(the keyring is locked), so the saved passwords cannot be opened; nothing was changed";
    EXPECT_EQ(in_process(Bus::Session, [] { return loaded("local-desktop", "nas_connections"); }), error);
    EXPECT_EQ(in_process(Bus::Session, [] { return saved("local-desktop", "nas_connections", "[2]"); }), error);
    EXPECT_FALSE(fs::exists(key_file()));
    EXPECT_EQ(contents(folder() / "localdesktop.enc"), store_before);
    // A keyring unlocked again gives the key back.
    run("printf pw | gnome-keyring-daemon --replace --unlock --components=secrets --daemonize >/dev/null 2>&1");
    EXPECT_EQ(in_process(Bus::Session, [] { return loaded("local-desktop", "nas_connections"); }), "[1]");
}

}
}

// Starts a D-Bus session with an unlocked gnome-keyring of this run's own (its files
// under a temporary XDG_DATA_HOME and XDG_RUNTIME_DIR) and runs the tests inside it.
int main(int argc, char** argv)
{
    std::vector<char*> given(argv + 1, argv + argc); // before gtest takes its flags out
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("TARVELO_KEYRING_TEST_SESSION") || ::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    bool const tools = std::system("command -v dbus-run-session gnome-keyring-daemon secret-tool >/dev/null 2>&1") == 0;
    if (!tools)
        return RUN_ALL_TESTS(); // each test reports its skip
    char pattern[] = "/tmp/tarvelo-keyring-session-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    std::string const root = pattern;
    std::filesystem::create_directories(root + "/runtime");
    std::filesystem::create_directories(root + "/data");
    ::chmod((root + "/runtime").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("TARVELO_KEYRING_TEST_SESSION", "1", 1);
    std::vector<char*> arguments;
    std::string const script = "eval \"$(printf pw | gnome-keyring-daemon --unlock --components=secrets)\"; \"$0\" \"$@\"; status=$?; "
                               "rm -rf \"$XDG_RUNTIME_DIR\" \"$XDG_DATA_HOME\"; exit $status";
    arguments.push_back(const_cast<char*>("dbus-run-session"));
    arguments.push_back(const_cast<char*>("--"));
    arguments.push_back(const_cast<char*>("sh"));
    arguments.push_back(const_cast<char*>("-c"));
    arguments.push_back(const_cast<char*>(script.c_str()));
    std::string const self = std::filesystem::read_symlink("/proc/self/exe").string();
    arguments.push_back(const_cast<char*>(self.c_str()));
    arguments.insert(arguments.end(), given.begin(), given.end());
    arguments.push_back(nullptr);
    ::execvp("dbus-run-session", arguments.data());
    return 127;
}
