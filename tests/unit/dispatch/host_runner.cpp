/*
 * Runs the built host program in a fresh user and network namespace made by unshare, with loopback
 * brought up. It feeds the given text on stdin and collects stdout and stderr. can_run_host checks
 * that unshare is executable, so a test asks it before calling run_host. run_host builds the
 * child's environment and arguments, forks and execs, then drives all three pipes with poll until
 * both output pipes close or the time limit passes, in which case the child is killed. It then
 * reaps the child, keeps its exit status if it exited normally, and splits stdout into lines.
 */
#include "host_runner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <string_view>
#include <unistd.h>

extern char** environ;

namespace tarvelo::testing_host {

namespace {

// execve does not search PATH, so the full path is needed; can_run_host checks the same file.
constexpr char const* unshare_path = "/usr/bin/unshare";

// Setting the descriptor to -1 makes a second call harmless and makes poll skip that entry.
void close_if_open(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}

bool can_run_host()
{
    return ::access(unshare_path, X_OK) == 0;
}

HostRun run_host(std::string const& input, Environment const& environment, std::chrono::seconds limit)
{
    HostRun run;
    // O_CLOEXEC keeps the unused pipe ends out of the executed program; dup2 in the child clears
    // the flag on the copies that become its stdin, stdout and stderr.
    int to_host[2], from_host[2], errors_from_host[2];
    if (::pipe2(to_host, O_CLOEXEC) != 0 || ::pipe2(from_host, O_CLOEXEC) != 0 || ::pipe2(errors_from_host, O_CLOEXEC) != 0)
        return run;

    // Everything the child needs is built before fork: worker threads of this test
    // program may hold the allocator's lock at that moment.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view const variable(*entry);
        // A caller's setting replaces the inherited one: with LANG set to C, an inherited LANG=en
        // is dropped and LANG=C is appended, while LANGUAGE stays because the match includes the
        // equals sign.
        bool const overridden = std::ranges::any_of(environment,
            [&](auto const& setting) { return variable.starts_with(setting.first + "="); });
        if (!overridden)
            variables.emplace_back(variable);
    }
    for (auto const& [name, value] : environment)
        variables.push_back(name + "=" + value);
    // envp points into the strings held by variables, which stay alive until execve copies them.
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // unshare -rn maps the caller to root in a new user namespace with its own network namespace;
    // sh raises lo, ignoring failure, then execs the host binary passed to it as $0.
    char const* argv[] = { "unshare", "-rn", "sh", "-c", "ip link set lo up 2>/dev/null; exec \"$0\"", TARVELO_HOST_BIN, nullptr };

    // The child only duplicates descriptors and execs, touching no allocator; exit code 127
    // reports that execve failed.
    pid_t const child = ::fork();
    if (child == 0) {
        ::dup2(to_host[0], STDIN_FILENO);
        ::dup2(from_host[1], STDOUT_FILENO);
        ::dup2(errors_from_host[1], STDERR_FILENO);
        ::execve(unshare_path, const_cast<char* const*>(argv), envp.data());
        ::_exit(127);
    }
    ::close(to_host[0]);
    ::close(from_host[1]);
    ::close(errors_from_host[1]);
    // The child's ends were closed above, so reads see end of file once the host exits.
    int input_fd = to_host[1];
    int output_fd = from_host[0];
    int error_fd = errors_from_host[0];
    ::fcntl(input_fd, F_SETFL, O_NONBLOCK);

    std::string output;
    std::size_t written = 0;
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (output_fd >= 0 || error_fd >= 0) {
        // With empty input, stdin closes on the first pass.
        if (input_fd >= 0 && written == input.size())
            close_if_open(input_fd); // end of input: the host finishes and exits
        // The wait given to poll shrinks on each pass; once it reaches zero the child is killed
        // and reading stops.
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd fds[3] = { { output_fd, POLLIN, 0 }, { error_fd, POLLIN, 0 }, { input_fd, POLLOUT, 0 } };
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        // An error or hangup on stdin means the host closed it; a failed write then counts all
        // input as sent, so stdin is closed on the next pass.
        if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
            ssize_t const count = ::write(input_fd, input.data() + written, input.size() - written);
            if (count > 0)
                written += std::size_t(count);
            else if (count < 0 && errno != EAGAIN)
                written = input.size();
        }
        for (int index : { 0, 1 }) {
            if (!(fds[index].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            // End of file or a read error other than EINTR closes that pipe; EINTR is tried again
            // on the next pass.
            ssize_t const count = ::read(fds[index].fd, buffer, sizeof buffer);
            if (count > 0)
                (index == 0 ? output : run.error_text).append(buffer, std::size_t(count));
            else if (count == 0 || errno != EINTR)
                close_if_open(index == 0 ? output_fd : error_fd);
        }
    }
    close_if_open(input_fd);
    close_if_open(output_fd);
    close_if_open(error_fd);

    // If the child died by a signal, such as the SIGKILL above, exit_status keeps its default.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status))
        run.exit_status = WEXITSTATUS(status);

    // A final newline adds no empty line: "a\nb\n" and "a\nb" both give a and b, while "a\n\nb"
    // gives a, an empty line, then b.
    std::size_t start = 0;
    while (start < output.size()) {
        auto end = output.find('\n', start);
        if (end == std::string::npos) {
            run.output_lines.push_back(output.substr(start)); // a line without its end
            break;
        }
        run.output_lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return run;
}

}
