#pragma once
// tarvelo-host as a child process, for tests and benchmarks: started on pipes, then
// spoken to in JSON lines, one call line in and its answer line out.

#include "base/result.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tarvelo::testing_host {

// Variables set for the host, over those of this process.
using Environment = std::vector<std::pair<std::string, std::string>>;

enum class NetworkNamespace {
    Shared, // the host reaches what this process reaches (an in-process fake device)
    Own,    // a namespace of its own with only loopback up, through unshare -rn
};

enum class ErrorOutput {
    Discarded,
    Inherited, // written where this process writes its own
    Piped,     // readable from `HostChild::errors`
};

struct HostOptions {
    std::string program; // the tarvelo-host to run
    std::vector<std::string> arguments {}; // its command line after the program
    Environment environment {};
    NetworkNamespace network { NetworkNamespace::Shared };
    ErrorOutput errors { ErrorOutput::Discarded };
    // The answer pipe's capacity; 0 keeps the system's (64 KiB). A large answer line
    // otherwise crosses the pipe in many hand-overs between the two processes.
    std::size_t answer_pipe_bytes { 0 };
};

// A started host: its process and this side's ends of its pipes (-1 when absent).
struct HostChild {
    pid_t pid { -1 };
    int input { -1 };  // the host's standard input
    int output { -1 }; // its standard output
    int errors { -1 }; // its standard error, when piped
};

ErrorOr<HostChild> spawn_host(HostOptions const& options);

// False when this machine cannot make a network namespace (no unshare).
bool can_use_own_network_namespace();

// $TARVELO_HOST_BIN when set, else the tarvelo-host beside this program.
std::string host_beside_this_program();

class HostProcess {
public:
    explicit HostProcess(HostOptions const& options);
    ~HostProcess(); // finish(), unless it was called

    // Ends the host's input, waits for the host to end and answers its exit status (-1
    // when it did not exit normally, or did not start). A sanitizer build of the host
    // checks for leaks as it ends and fails with a status of its own when it finds one.
    int finish();
    HostProcess(HostProcess const&) = delete;
    HostProcess& operator=(HostProcess const&) = delete;

    // Why the host could not be started; calls of a host that did not start answer
    // nothing.
    std::optional<std::string> const& start_error() const { return m_start_error; }
    pid_t pid() const { return m_pid; }
    // The read end of the host's standard error when piped, else -1. Its reader must
    // keep reading: a full pipe holds up the host's next diagnostic line.
    int errors() const { return m_errors; }

    // Sends {"id": <next id>, "cmd": command, "args": args} and answers the answer
    // line without its line end; nothing once the host has ended.
    std::optional<std::string_view> call_line(std::string const& command, Json args = Json::object());
    // The same, parsed; a discarded value when the host answered no JSON or ended.
    Json call(std::string const& command, Json args = Json::object());
    // The id of the latest call.
    int last_id() const { return m_next_id; }

private:
    std::optional<std::string> m_start_error;
    pid_t m_pid { -1 };
    int m_errors { -1 };
    std::FILE* m_input { nullptr };
    std::FILE* m_output { nullptr };
    int m_next_id { 0 };
    char* m_line { nullptr };
    std::size_t m_line_capacity { 0 };
};

}
