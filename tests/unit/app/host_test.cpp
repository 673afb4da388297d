/*
 * Runs the host end to end over its standard input and output. Every test goes through the
 * fixture's `run`, which points HOME and the XDG directories at a fresh temporary directory and
 * expects the host to exit with the given status before the time limit. The tests cover lines that
 * are not calls, task calls matched by id, store calls in order, line splitting, empty input, the
 * proxy token file and the command listing. A test is skipped when the machine cannot give the
 * host its own network namespace, or when the commands it needs are not in the command table.
 */
#include "host_runner.h"
#include "app/command_table.h"
#include "base/json_read.h"
#include "command/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace tarvelo {
namespace {

using testing_host::can_use_own_network_namespace;
using testing_host::HostRun;
using testing_host::run_host;

// Matches the exact name, so the table tests can skip when their commands are not listed.
bool in_table(std::string_view name)
{
    return std::ranges::any_of(command_table(), [&](auto const& command) { return command.name == name; });
}

// Each answer line parsed, keyed by its id's JSON text.
std::map<std::string, Json> answers_by_id(HostRun const& run)
{
    std::map<std::string, Json> answers;
    // Every line must parse to an object holding exactly an id and either "ok" or a text "error".
    // A line that fails to parse is reported and skipped; a repeated id is reported, and the later
    // answer is kept.
    for (auto const& line : run.output_lines) {
        Json answer = Json::parse(line, nullptr, false);
        EXPECT_FALSE(answer.is_discarded()) << "not a JSON line: " << line;
        if (answer.is_discarded())
            continue;
        EXPECT_TRUE(answer.is_object() && answer.contains("id") && answer.size() == 2
            && (answer.contains("ok") || (answer.contains("error") && answer["error"].is_string())))
            << line;
        // Keying by the id's JSON text lets ids of any type compare: 3 becomes "3", and "three"
        // becomes "\"three\"".
        auto const key = answer["id"].dump();
        EXPECT_FALSE(answers.contains(key)) << "answered twice: " << key;
        answers[key] = answer;
    }
    return answers;
}

// Each test gets its own home directory, made in SetUp and removed in TearDown.
class TarveloHost : public testing::Test {
protected:
    void SetUp() override
    {
        if (!can_use_own_network_namespace())
            GTEST_SKIP() << "no unshare on this machine";
        // The process id in the name keeps test binaries running at the same time from sharing a
        // home.
        m_home = std::filesystem::temp_directory_path() / ("tarvelo-host-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_home);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(m_home, ignored);
    }

    // `expected_status` lets refusal tests expect exit codes 1 or 2 while keeping the time-limit
    // check.
    HostRun run(std::string const& input, std::vector<std::string> const& arguments = {}, int expected_status = 0)
    {
        auto const result = run_host(input,
            { { "HOME", m_home.string() }, { "XDG_CONFIG_HOME", (m_home / "config").string() },
                { "XDG_DATA_HOME", (m_home / "data").string() } },
            arguments);
        EXPECT_FALSE(result.timed_out) << "the host did not end after its input ended";
        EXPECT_EQ(result.exit_status, expected_status) << result.error_text;
        return result;
    }

    std::filesystem::path m_home;
};

TEST_F(TarveloHost, LinesThatAreNotCallsAreAnsweredAndTheHostGoesOn)
{
    struct Case {
        std::string line;
        std::string id;    // the answer's id as JSON text
        std::string error; // the answer's error text
    };
    // Arrays nested `levels` deep: the host reads no deeper than the depth limit (the
    // line's object is the first level), so writing an id back never recurses deeper.
    auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    // With the line's object as the first level, json_depth_limit - 1 arrays reach exactly the
    // limit, so this id is read and echoed back. One level more, as in the `args` case, makes the
    // whole line unreadable, and its id is answered as null.
    std::string const deepest_id = nested(json_depth_limit - 1);
    // Command names are matched exactly, with no case folding and no trimming, so "secure_Save"
    // and a trailing space are unknown. A line with no id is answered with id null.
    Case const cases[] = {
        { "this is not json", "null", "Request line is not valid JSON" },
        { R"({"id": )" + nested(70'000) + R"(, "cmd": "secure_load"})", "null", "Request line is not valid JSON" },
        { R"({"id": 7, "cmd": "secure_load", "args": {"userUid": )" + nested(json_depth_limit) + "}}", "null",
            "Request line is not valid JSON" },
        { R"({"id": )" + deepest_id + "}", deepest_id, "Request line has no \"cmd\" text" },
        { R"({"id": 1, "cmd": "nas_login")", "null", "Request line is not valid JSON" },
        { "[1, 2, 3]", "null", "Request line must be a JSON object" },
        { R"({"id": 2})", "2", "Request line has no \"cmd\" text" },
        { R"({"id": "three", "cmd": 3})", "\"three\"", "Request line has no \"cmd\" text" },
        { R"({"id": 4, "cmd": "secure_load", "args": [1]})", "4", "Request \"args\" must be a JSON object" },
        { R"({"id": 5, "cmd": "no_such_command"})", "5", "Command no_such_command not found" },
        { R"({"id": 6, "cmd": "secure_Save", "args": {}})", "6", "Command secure_Save not found" },
        { R"({"id": {"n": [7]}, "cmd": "nas_logout "})", R"({"n":[7]})", "Command nas_logout  not found" },
        { R"({"id": "\u00e9\u2603", "cmd": ""})", "\"é☃\"", "Command  not found" },
        { R"({"cmd": "plugin:window|close"})", "null", "Command plugin:window|close not found" },
    };
    std::string input;
    for (auto const& test_case : cases)
        input += test_case.line + "\n\n   \n"; // blank lines are not calls
    auto const result = run(input);

    // Line i answers case i only because these answers are written in input order.
    ASSERT_EQ(result.output_lines.size(), std::size(cases)) << result.error_text;
    // Lines that are not calls are answered on the reading thread, in input order.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Json const answer = Json::parse(result.output_lines[i], nullptr, false);
        ASSERT_TRUE(answer.is_object()) << result.output_lines[i];
        EXPECT_EQ(answer["id"].dump(), cases[i].id) << cases[i].line;
        EXPECT_EQ(answer.value("error", std::string("<none>")), cases[i].error) << cases[i].line;
    }
}

TEST_F(TarveloHost, ConcurrentTaskCallsAreEachAnsweredUnderTheirOwnId)
{
    if (!in_table("nas_get_system_info") || !in_table("nas_logout"))
        GTEST_SKIP() << "the session commands are not in the table yet";
    std::string input;
    // Odd ids log out, which answers null even without a session; even ids ask for system info and
    // get "Not connected". Every fourth call carries an explicit empty `args`, so calls with and
    // without `args` are both tried.
    constexpr int call_count = 40;
    for (int id = 0; id < call_count; ++id) {
        Json call { { "id", id }, { "cmd", id % 2 ? "nas_logout" : "nas_get_system_info" } };
        if (id % 4 == 0)
            call["args"] = Json::object();
        input += call.dump() + "\n";
    }
    auto const result = run(input);
    // Matched by id, since task calls may be answered in any order.
    auto const answers = answers_by_id(result);
    ASSERT_EQ(answers.size(), std::size_t(call_count)) << result.error_text;
    for (int id = 0; id < call_count; ++id) {
        auto const& answer = answers.at(std::to_string(id));
        if (id % 2)
            EXPECT_EQ(answer.dump(), R"({"id":)" + std::to_string(id) + R"(,"ok":null})");
        else
            EXPECT_EQ(answer.value("error", ""), "Not connected") << answer.dump();
    }
}

TEST_F(TarveloHost, StoreCommandsRunInOrderOnTheReadingThread)
{
    if (!in_table("secure_save") || !in_table("secure_load") || !in_table("secure_delete"))
        GTEST_SKIP() << "the store commands are not in the table yet";
    // Inline calls finish before the next line is read, so a load sees the save
    // just before it.
    std::string const input = R"({"id": "absent", "cmd": "secure_load", "args": {"userUid": "local-desktop", "key": "k"}}
{"id": "save", "cmd": "secure_save", "args": {"userUid": "local-desktop", "key": "k", "data": "[{\"id\":\"n1\"}]"}}
{"id": "load", "cmd": "secure_load", "args": {"userUid": "local-desktop", "key": "k"}}
{"id": "delete", "cmd": "secure_delete", "args": {"userUid": "local-desktop", "key": "k"}}
{"id": "gone", "cmd": "secure_load", "args": {"userUid": "local-desktop", "key": "k"}}
{"id": "no key", "cmd": "secure_load", "args": {"userUid": "local-desktop"}}
)";
    auto const result = run(input);
    // The load before the save and the load after the delete both answer null.
    ASSERT_EQ(result.output_lines.size(), 6u) << result.error_text;
    EXPECT_EQ(result.output_lines[0], R"({"id":"absent","ok":null})");
    EXPECT_EQ(result.output_lines[1], R"({"id":"save","ok":null})");
    // The saved data comes back as the same JSON string, escapes included.
    EXPECT_EQ(result.output_lines[2], R"({"id":"load","ok":"[{\"id\":\"n1\"}]"})");
    EXPECT_EQ(result.output_lines[3], R"({"id":"delete","ok":null})");
    EXPECT_EQ(result.output_lines[4], R"({"id":"gone","ok":null})");
    Json const missing = Json::parse(result.output_lines[5]);
    // A missing key is an argument error for that call, not a failure of the line.
    EXPECT_TRUE(missing.value("error", "").starts_with("invalid args `key` for command `secure_load`")) << missing.dump();
}

TEST_F(TarveloHost, LinesAreSplitOnlyAtLineBreaksWhateverTheirLength)
{
    // An id far larger than one read of the input, a line ended by CR LF, and a
    // last line without a line break.
    std::string const long_id(300 * 1024, 'x');
    std::string const input = Json { { "id", long_id }, { "cmd", "absent" } }.dump() + "\n"
        + R"({"id": 2, "cmd": "absent"})" + "\r\n"
        + R"({"id": 3, "cmd": "absent"})";
    auto const result = run(input);
    ASSERT_EQ(result.output_lines.size(), 3u) << result.error_text;
    // The long id must come back whole.
    EXPECT_EQ(Json::parse(result.output_lines[0], nullptr, false).value("id", ""), long_id);
    EXPECT_EQ(result.output_lines[1], R"({"id":2,"error":"Command absent not found"})");
    EXPECT_EQ(result.output_lines[2], R"({"id":3,"error":"Command absent not found"})");
}

TEST_F(TarveloHost, EndsAtOnceOnEmptyInput)
{
    // The time-limit and exit-status checks in `run` show the host ends on empty input.
    auto const result = run("");
    EXPECT_TRUE(result.output_lines.empty());
}

TEST_F(TarveloHost, WritesTheProxyTokenOnlyToTheFileAskedFor)
{
    auto const path = m_home / "token";
    // No input, so the host writes its token file and exits at once.
    auto const served = run("", { "--proxy-token-file", path.string() });
    std::ifstream file(path);
    std::string token, rest;
    std::getline(file, token);
    // Checks that the token is one line of exactly 32 lowercase hex digits, in a file readable and
    // writable by its owner only, and appears nowhere on standard error.
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{32}"))) << token;
    EXPECT_FALSE(std::getline(file, rest)) << "one line: " << rest;
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(served.error_text.find(token), std::string::npos) << "the token is on standard error: " << served.error_text;
    EXPECT_EQ(served.error_text.find("token"), std::string::npos) << served.error_text;

    // A file that is already there, or a link, is not written through.
    std::filesystem::create_symlink(m_home / "elsewhere", m_home / "link");
    // Both the existing file and the symlink are refused with exit 1. The link's target stays
    // absent, which shows the link was not followed.
    for (auto const& taken : { path, m_home / "link" }) {
        auto const refused = run("", { "--proxy-token-file", taken.string() }, 1);
        EXPECT_NE(refused.error_text.find("cannot make its token file"), std::string::npos) << refused.error_text;
    }
    EXPECT_FALSE(std::filesystem::exists(m_home / "elsewhere"));

    // Any other command line is refused with the usage.
    for (auto const& arguments : std::vector<std::vector<std::string>> { { "--proxy-token-file" }, { "--token" }, { "extra" } }) {
        // A missing option value, an unknown option and an extra argument each exit 2 with the
        // usage.
        auto const refused = run("", arguments, 2);
        EXPECT_NE(refused.error_text.find("usage: tarvelo-host"), std::string::npos) << refused.error_text;
    }
}

TEST_F(TarveloHost, ListsTheCommandTable)
{
    // The listing, rejoined line by line, must equal command_table_json byte for byte. It is then
    // parsed and compared entry by entry, in table order, against each command's name and mode.
    auto const listed = run("", { "--list-commands" });
    std::string text;
    for (auto const& line : listed.output_lines)
        text += line + "\n";
    EXPECT_EQ(text, command_table_json());
    auto const table = read_json(text);
    ASSERT_TRUE(table && table->is_array()) << text;
    ASSERT_EQ(table->size(), command_table().size());
    for (std::size_t index = 0; index < table->size(); ++index) {
        auto const& command = command_table()[index];
        // A mode other than Task is listed as "inline".
        EXPECT_EQ((*table)[index], Json({ { "name", command.name }, { "mode", command.mode == RunMode::Task ? "task" : "inline" } }));
    }
}

}
}
