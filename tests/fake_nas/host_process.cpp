/*
 * Starts tarvelo-host as a child process on pipes and exchanges one JSON line per call with it.
 * spawn_host makes the pipes, builds the environment and command line, and can wrap the program in
 * unshare with loopback brought up. It hands back this side's pipe ends. HostProcess wraps those
 * ends in stdio streams, numbers each call and reads answers into one reused buffer. finish closes
 * input first so the host sees the end of its input, then waits for the exit status; the
 * destructor calls it, and a second call answers -1.
 */
#include "fake_nas/host_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>
#include <unistd.h>

extern char** environ;

namespace tarvelo::testing_host {

namespace {

constexpr char const* unshare_path = "/usr/bin/unshare";

// This process's variables with the given ones set over them, as "name=value" texts.
std::vector<std::string> merged_environment(Environment const& environment)
{
    std::vector<std::string> variables;
    // Variables named in `environment` are dropped here and appended below, so the given value
    // wins. Matching on "NAME=" keeps "PATH" from matching "PATHX".
    for (char** entry = environ; *entry; ++entry) {
        std::string_view const variable(*entry);
        bool const overridden = std::ranges::any_of(environment,
            [&](auto const& setting) { return variable.starts_with(setting.first + "="); });
        if (!overridden)
            variables.emplace_back(variable);
    }
    for (auto const& [name, value] : environment)
        variables.push_back(name + "=" + value);
    return variables;
}

void close_all(std::initializer_list<int> fds)
{
    for (int fd : fds) {
        // -1 marks an end that was never made, so it is skipped.
        if (fd >= 0)
            ::close(fd);
    }
}

}

ErrorOr<HostChild> spawn_host(HostOptions const& options)
{
    // Close-on-exec everywhere: the host keeps only the ends moved onto its standard
    // streams, so it sees the end of its input when this side closes it.
    int to_host[2] = { -1, -1 }, from_host[2] = { -1, -1 }, errors_from_host[2] = { -1, -1 };
    bool const pipe_errors = options.errors == ErrorOutput::Piped;
    // When errors are not piped, errors_from_host stays -1, and every close below skips it.
    if (::pipe2(to_host, O_CLOEXEC) != 0 || ::pipe2(from_host, O_CLOEXEC) != 0
        || (pipe_errors && ::pipe2(errors_from_host, O_CLOEXEC) != 0)) {
        std::string error = std::string("cannot make the host's pipes: ") + std::strerror(errno);
        close_all({ to_host[0], to_host[1], from_host[0], from_host[1] });
        return std::unexpected(error);
    }
    if (options.answer_pipe_bytes > 0)
        ::fcntl(from_host[0], F_SETPIPE_SZ, static_cast<int>(options.answer_pipe_bytes));

    auto variables = merged_environment(options.environment);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    // posix_spawn needs null-terminated arrays; these point into `variables`, which outlives the
    // spawn.
    envp.push_back(nullptr);

    std::vector<std::string> arguments;
    if (options.network == NetworkNamespace::Own)
        arguments = { "unshare", "-rn", "sh", "-c", "ip link set lo up 2>/dev/null; exec \"$0\" \"$@\"", options.program };
    else
        arguments = { options.program };
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // posix_spawn does not search PATH, so `program` must be a path.
    std::string const path = options.network == NetworkNamespace::Own ? unshare_path : options.program;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto the standard streams gives the host copies without close-on-exec, while every
    // original pipe end still closes at exec.
    posix_spawn_file_actions_adddup2(&actions, to_host[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_host[1], STDOUT_FILENO);
    if (pipe_errors)
        posix_spawn_file_actions_adddup2(&actions, errors_from_host[1], STDERR_FILENO);
    else if (options.errors == ErrorOutput::Discarded)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    HostChild child;
    int const spawned = ::posix_spawn(&child.pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The host's ends must close here too. Kept open, they would stop the host from ever seeing
    // the end of its input, and stop this side from ever seeing the end of the host's output.
    close_all({ to_host[0], from_host[1], errors_from_host[1] });
    if (spawned != 0) {
        close_all({ to_host[1], from_host[0], errors_from_host[0] });
        // posix_spawn answers the error number itself rather than setting errno.
        return std::unexpected("cannot start " + path + ": " + std::strerror(spawned));
    }
    child.input = to_host[1];
    child.output = from_host[0];
    child.errors = errors_from_host[0];
    return child;
}

bool can_use_own_network_namespace()
{
    // Checks only that unshare can be run, not that the kernel allows the namespaces.
    return ::access(unshare_path, X_OK) == 0;
}

std::string host_beside_this_program()
{
    if (char const* given = std::getenv("TARVELO_HOST_BIN"))
        return given;
    std::error_code error;
    // If /proc/self/exe cannot be read, the program's folder falls back to the current directory.
    auto const self = std::filesystem::read_symlink("/proc/self/exe", error);
    return ((error ? std::filesystem::current_path() : self.parent_path()) / "tarvelo-host").string();
}

HostProcess::HostProcess(HostOptions const& options)
{
    auto child = spawn_host(options);
    if (!child) {
        // Nothing else is set, so calls answer nothing and finish answers -1.
        m_start_error = child.error();
        return;
    }
    m_pid = child->pid;
    m_input = ::fdopen(child->input, "w");
    m_output = ::fdopen(child->output, "r");
    m_errors = child->errors; // -1 unless piped
    if (options.answer_pipe_bytes > 0)
        std::setvbuf(m_output, nullptr, _IOFBF, options.answer_pipe_bytes);
}

HostProcess::~HostProcess()
{
    finish();
    std::free(m_line);
}

int HostProcess::finish()
{
    if (m_input)
        std::fclose(std::exchange(m_input, nullptr)); // end of input: the host answers what is open and ends
    if (m_output)
        std::fclose(std::exchange(m_output, nullptr));
    if (m_errors >= 0)
        ::close(std::exchange(m_errors, -1));
    int status = 0;
    // A second finish, or one after a failed start, finds no pid and answers -1.
    if (m_pid <= 0 || ::waitpid(std::exchange(m_pid, -1), &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string_view> HostProcess::call_line(std::string const& command, Json args)
{
    if (!m_input || !m_output)
        return std::nullopt;
    // Ids start at 1, and each call takes the next one, even if the write then fails.
    auto const line = Json { { "id", ++m_next_id }, { "cmd", command }, { "args", std::move(args) } }.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), m_input);
    std::fflush(m_input);
    // The line in one go: reading it a character at a time would charge the host for
    // the reader's own locking.
    auto length = ::getline(&m_line, &m_line_capacity, m_output);
    // getline answers -1 at the end of input or on error, as once the host has exited.
    if (length <= 0)
        return std::nullopt;
    if (m_line[length - 1] == '\n')
        --length;
    // The view points into m_line and lasts only until the next call_line, which may reallocate
    // the buffer.
    return std::string_view(m_line, static_cast<std::size_t>(length));
}

Json HostProcess::call(std::string const& command, Json args)
{
    auto line = call_line(command, std::move(args));
    if (!line)
        return Json(Json::value_t::discarded);
    // Parsing without exceptions turns an answer that is not JSON into a discarded value, the same
    // as a missing answer.
    return Json::parse(*line, nullptr, false);
}

}
