/*
 * Gives each store test a fresh configuration home. SetUp makes a private folder under /tmp,
 * points XDG_CONFIG_HOME at it, unsets the session bus address and calls forget_master_key_lookup.
 * TearDown restores the earlier variables and deletes the folder. Between the two, call finds a
 * command by name in store_commands and runs it against one AppState that lasts the whole test.
 * The save, load and remove helpers wrap the secure_save, secure_load and secure_delete commands.
 * Further helpers read and write raw files and parse JSON files under folder(), which is the home
 * joined with the app identifier.
 */
#pragma once
// Every store test runs with its own empty configuration folder.

#include "base/app_info.h"
#include "command/app_state.h"
#include "command/command.h"
#include "store/commands.h"
#include "store/master_key.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tarvelo::testing {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the pattern must be a writable array. If
        // mkdtemp fails, ASSERT_NE ends SetUp before anything else changes.
        char pattern[] = "/tmp/tarvelo-store-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_home = pattern;
        if (char const* earlier = std::getenv("XDG_CONFIG_HOME"))
            m_earlier_config_home = earlier;
        ::setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
        // These are the tests of the key file, where no keyring answers.
        if (char const* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            m_earlier_bus = bus;
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // This is called once the environment is set, and again in TearDown, so no master-key
        // lookup state carries from one test into another.
        store::forget_master_key_lookup();
    }

    void TearDown() override
    {
        if (m_earlier_config_home)
            ::setenv("XDG_CONFIG_HOME", m_earlier_config_home->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        if (m_earlier_bus)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", m_earlier_bus->c_str(), 1);
        store::forget_master_key_lookup();
        std::error_code ignored;
        // Owner permissions are restored first so remove_all can enter the store folder even if a
        // test locked it. Errors are ignored because the folder may never have been made.
        std::filesystem::permissions(folder(), std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_home, ignored);
    }

    std::filesystem::path const& home() const { return m_home; }
    std::filesystem::path folder() const { return m_home / app_info::identifier; }

    static std::string contents(std::filesystem::path const& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream buffer;
        buffer << file.rdbuf();
        return buffer.str();
    }

    static void write(std::filesystem::path const& path, std::string const& content)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << content;
    }

    // Calls a store command through its entry of the command table.
    CommandResult call(std::string_view name, Json const& arguments)
    {
        // This is a linear search of the command table, and the first entry whose name matches
        // runs. Every call shares m_state, so what one command leaves in the state is seen by the
        // next.
        for (auto const& command : store_commands()) {
            if (command.name == name)
                return command.body(Call { command.name, arguments, m_state });
        }
        // An unknown name fails the test but still returns a rejection, so the caller's
        // expectations run against an error rather than against nothing.
        ADD_FAILURE() << "no command " << name;
        return std::unexpected(std::string("no command"));
    }

    CommandResult save(std::string const& user, std::string const& key, std::string const& data)
    {
        return call("secure_save", { { "userUid", user }, { "key", key }, { "data", data } });
    }
    CommandResult load(std::string const& user, std::string const& key)
    {
        return call("secure_load", { { "userUid", user }, { "key", key } });
    }
    CommandResult remove(std::string const& user, std::string const& key)
    {
        return call("secure_delete", { { "userUid", user }, { "key", key } });
    }

    // The store file of a user as JSON.
    Json store_file(std::string const& file_name) const { return Json::parse(contents(folder() / file_name)); }

private:
    std::filesystem::path m_home;
    std::optional<std::string> m_earlier_config_home;
    std::optional<std::string> m_earlier_bus;
    AppState m_state;
};

inline Json json_of(CommandResult const& result)
{
    // This turns either outcome into JSON, so one EXPECT_EQ can compare both. A rejection becomes
    // a string starting with "rejected: ".
    return result ? result->json() : Json("rejected: " + result.error());
}

inline std::string error_of(CommandResult const& result)
{
    // This mirrors json_of for cases that are expected to fail. An unexpected success becomes a
    // readable "resolved with" message holding its dump.
    return result ? "resolved with " + result->dump() : result.error();
}

}
