// The connection commands as the page reaches them: JSON lines through tarvelo-host.

#include "fake_nas/fake_nas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared for posix_spawn, which passes this process's environment on to the child.
extern char** environ;

namespace tarvelo {
namespace {

class Host {
public:
    // Two pipes carry lines to the child's stdin and back from its stdout, and stderr is sent to
    // /dev/null; the child closes the parent's ends so that only the parent holds them.
    Host()
    {
        int to_child[2];
        int from_child[2];
        EXPECT_EQ(::pipe(to_child), 0);
        EXPECT_EQ(::pipe(from_child), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        char* argv[] = { const_cast<char*>(TARVELO_HOST_BIN), nullptr };
        EXPECT_EQ(posix_spawn(&m_pid, TARVELO_HOST_BIN, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        // The child's ends were closed just above, so closing m_input gives the child end of file,
        // and fgetc sees EOF once the child exits instead of blocking on a writer this process
        // still holds.
        m_input = ::fdopen(to_child[1], "w");
        m_output = ::fdopen(from_child[0], "r");
    }
    // Input is closed first so the child sees end of file; waiting before that could hang on a
    // child still reading stdin. Output is closed only after the child has been reaped.
    ~Host()
    {
        std::fclose(m_input);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        std::fclose(m_output);
    }

    // One call, one answer line: {"id":n,"ok":value} or {"id":n,"error":text}.
    Json call(std::string const& command, Json args = Json::object())
    {
        // The id is incremented before use, so the first call carries id 1, as the first
        // expectation in the test below relies on.
        auto line = Json { { "id", ++m_next_id }, { "cmd", command }, { "args", std::move(args) } }.dump() + "\n";
        std::fwrite(line.data(), 1, line.size(), m_input);
        // Without the flush, the line could sit in the stdio buffer and the read below would block
        // waiting for an answer.
        std::fflush(m_input);
        std::string answer;
        // Reads one answer up to the newline, which is dropped, or up to EOF if the child stops.
        for (int character; (character = std::fgetc(m_output)) != EOF && character != '\n';)
            answer += static_cast<char>(character);
        // Parsing is asked not to throw, so a cut-off or empty answer fails the id check below
        // rather than aborting the test.
        auto parsed = Json::parse(answer, nullptr, false);
        EXPECT_EQ(parsed["id"], m_next_id) << answer;
        return parsed;
    }

private:
    pid_t m_pid { 0 };
    std::FILE* m_input { nullptr };
    std::FILE* m_output { nullptr };
    int m_next_id { 0 };
};

TEST(ConnectionThroughHost, SignInReadAndSignOut)
{
    // The fake server is started before the host so its port is known for the sign-in address.
    fake::FakeNas nas;
    Host host;

    // Before any sign-in, connection commands answer with an error, not an ok value.
    EXPECT_EQ(host.call("nas_get_connections"), (Json { { "id", 1 }, { "error", "Not connected" } }));

    auto signed_in = host.call("nas_login",
        { { "request", { { "address", "127.0.0.1:" + std::to_string(nas.https_port()) }, { "username", "admin" }, { "password", "admin-password" } } } });
    ASSERT_TRUE(signed_in.contains("ok")) << signed_in.dump();
    EXPECT_EQ(signed_in["ok"]["success"], true);
    EXPECT_EQ(signed_in["ok"]["is_admin"], true);

    auto info = host.call("nas_get_system_info");
    ASSERT_TRUE(info.contains("ok")) << info.dump();
    EXPECT_EQ(info["ok"]["dsm"]["model"], "DS923+");

    // A negative limit is rejected by the argument reader, so only the start of the rejection text
    // is checked.
    auto bad = host.call("nas_get_logs", { { "limit", -1 } });
    ASSERT_TRUE(bad.contains("error")) << bad.dump();
    EXPECT_TRUE(bad["error"].get<std::string>().starts_with("invalid args `limit` for command `nas_get_logs`")) << bad.dump();

    // Called with no arguments, these commands take their optional counts as absent.
    for (char const* command : { "nas_get_logs", "nas_get_log_status", "nas_get_latest_logs", "nas_get_connections" }) {
        auto reply = host.call(command);
        ASSERT_TRUE(reply.contains("ok")) << command << ": " << reply.dump();
        EXPECT_EQ(reply["ok"]["success"], true) << command << ": " << reply.dump();
    }

    EXPECT_TRUE(host.call("nas_logout")["ok"].is_null());
    EXPECT_EQ(host.call("nas_get_system_info")["error"], "Not connected");
    // Every request the host sent during the test was one the fake server handled.
    EXPECT_TRUE(nas.unhandled_requests().empty());
}

}
}
