/*
 * Runs the host as a child in its own network namespace with standard error piped, feeds it the
 * input while draining standard output and standard error in one poll loop, then reaps it and
 * splits the output into lines. The input pipe is closed once all of it is written, so the host
 * sees end of input and can exit. A deadline kills the child with SIGKILL and marks the run timed
 * out. The `error_text` field holds either the spawn error or what the child wrote to standard
 * error.
 */
#include "host_runner.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvelo::testing_host {

namespace {

// Marks the descriptor -1 after closing it, so poll skips it and the final cleanup does not close
// it twice.
void close_if_open(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}

HostRun run_host(std::string const& input, Environment const& environment, std::vector<std::string> const& arguments,
    std::chrono::seconds limit)
{
    HostRun run;
    auto const child = spawn_host({ .program = testing_host::host_beside_this_program(), .arguments = arguments, .environment = environment, .network = NetworkNamespace::Own, .errors = ErrorOutput::Piped });
    if (!child) {
        run.error_text = child.error();
        return run;
    }
    // The input is made non-blocking below, so writing a large input takes only what the pipe
    // accepts instead of stalling while the host waits for its output to be read.
    int input_fd = child->input;
    int output_fd = child->output;
    int error_fd = child->errors;
    ::fcntl(input_fd, F_SETFL, O_NONBLOCK);

    std::string output;
    std::size_t written = 0;
    auto const deadline = std::chrono::steady_clock::now() + limit;
    // Runs until both output streams have ended or failed; the input may still be open at that
    // point.
    while (output_fd >= 0 || error_fd >= 0) {
        if (input_fd >= 0 && written == input.size())
            close_if_open(input_fd); // end of input: the host finishes and exits
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            ::kill(child->pid, SIGKILL);
            break;
        }
        // A closed descriptor is -1 here, which poll ignores, so the same array serves every pass.
        pollfd fds[3] = { { output_fd, POLLIN, 0 }, { error_fd, POLLIN, 0 }, { input_fd, POLLOUT, 0 } };
        // An interrupted poll only retries with the time left; any other poll error ends the loop.
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
            // A write error other than EAGAIN counts the input as all written, so the next pass
            // closes it instead of retrying.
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
            // A zero read (end of file), or an error other than EINTR, closes that stream for
            // good.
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

    int status = 0;
    ::waitpid(child->pid, &status, 0);
    // A child killed by a signal, such as after the deadline, leaves `exit_status` at -1.
    if (WIFEXITED(status))
        run.exit_status = WEXITSTATUS(status);

    // A final line break adds no empty line: "a\nb" gives two lines and "a\n" gives one.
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
