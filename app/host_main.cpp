// tarvelo-host: the native core without the window, for scripts and tests.
//
// Standard input carries one call per line, {"id": any, "cmd": name, "args": {...}};
// standard output carries one answer per line as each call completes,
// {"id": same, "ok": value} or {"id": same, "error": text}. Calls run exactly as the
// window runs them: task commands on the worker pool, inline commands on this
// (main) thread. Everything else the core prints goes to standard error.
//
//     tarvelo-host [--proxy-token-file PATH]   serve calls; the media proxy's token is
//                                             written to PATH (a new file, mode 0600)
//     tarvelo-host --list-commands             print the command table as JSON and end

#include "app/command_table.h"
#include "app/host_lines.h"
#include "app/startup.h"
#include "base/diagnostics.h"
#include "command/dispatcher.h"
#include "store/master_key.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARVELO_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TARVELO_CHECKS_LEAKS 1
#endif
#endif
#if defined(TARVELO_CHECKS_LEAKS)
#include <sanitizer/lsan_interface.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace tarvelo;

// Answers go straight from the thread that has them to the output descriptor:
// no stream buffer to flush and no writer thread to wake. A reader that has gone
// away loses the rest of the line; the host goes on answering (and discarding)
// until its input ends.
void write_whole(int output, std::string_view text)
{
    while (!text.empty()) {
        auto const written = ::write(output, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The token goes to a file only its owner may read, made afresh (an existing file or
// a link there is refused), never to standard error where logs collect it.
bool write_token_file(char const* path, std::string const& token)
{
    int const file = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        write_prefixed_diagnostic(std::string("tarvelo-host cannot make its token file: ") + std::strerror(errno));
        return false;
    }
    write_whole(file, token + "\n");
    return ::close(file) == 0;
}

struct Options {
    bool list_commands { false };
    char const* token_file { nullptr };
};

std::optional<Options> read_options(int argc, char** argv)
{
    Options options;
    for (int index = 1; index < argc; ++index) {
        std::string_view const option = argv[index];
        if (option == "--list-commands")
            options.list_commands = true;
        else if (option == "--proxy-token-file" && index + 1 < argc)
            options.token_file = argv[++index];
        else
            return std::nullopt;
    }
    return options;
}

}

int main(int argc, char** argv)
{
    auto const options = read_options(argc, argv);
    if (!options) {
        std::fputs("usage: tarvelo-host [--proxy-token-file PATH] | --list-commands\n", stderr);
        return 2;
    }
    if (options->list_commands) {
        write_whole(STDOUT_FILENO, command_table_json());
        return 0;
    }

    // A reader that goes away must not kill the host in the middle of a call.
    std::signal(SIGPIPE, SIG_IGN);
    // The keyring is asked while the first lines arrive.
    tarvelo::store::begin_master_key_lookup();

    // Answers get standard output to themselves: the core's other lines (which
    // the window app prints on standard output) are sent to standard error.
    int const answers = ::dup(STDOUT_FILENO);
    if (answers < 0) {
        write_prefixed_diagnostic("tarvelo-host cannot open its answer stream");
        return 1;
    }
    ::dup2(STDERR_FILENO, STDOUT_FILENO);

    AppState state = new_app_state();
    // Tests and benchmarks reach the media proxy with this token.
    if (options->token_file && !write_token_file(options->token_file, state.proxy_token))
        return 1;
    start_background_services(state);
    Dispatcher dispatcher(state, command_table());
    host::AnswerWriter writer([answers](std::string_view line) { write_whole(answers, line); });

    host::LineReader reader([](char* buffer, std::size_t size) { return long(::read(STDIN_FILENO, buffer, size)); });
    while (auto line = reader.next()) {
        if (!host::is_blank(*line))
            host::handle_line(*line, dispatcher, writer);
    }
    writer.wait_for_every_answer();

    // Tasks that outlive their calls (race losers, the media proxy) may still run;
    // the process ends without tearing down what they use. Ending so skips the leak
    // check that a sanitizer build makes at exit, so such a build makes it here: what
    // the state, the dispatcher and the running tasks still reach counts as in use,
    // and a leak fails the host with the sanitizer's report and status.
#if defined(TARVELO_CHECKS_LEAKS)
    __lsan_do_leak_check();
#endif
    std::fflush(stderr);
    std::_Exit(0);
}
