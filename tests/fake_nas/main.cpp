// fake-nas: the fake DSM device as a program, for the demo and for trying the app
// by hand. Runs until SIGINT / SIGTERM, or until its standard input closes when that
// is a pipe or a terminal (so a parent that dies takes it along).

#include "fake_nas/fake_nas.h"
#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "fake_nas/media/fake_movie_service.h"

#include <charconv>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <mutex>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Self-pipe between the signal handler and the wait loop in main: on_signal writes one byte to the
// write end, and the loop polls the read end. It stays -1 until main calls pipe(), which happens
// before either handler is installed.
int wake_pipe[2] { -1, -1 };

constexpr char const* big_folder_path = "/public/Big folder";

// Does nothing but write one byte, which makes the read end readable so the poll loop in main
// leaves. The result of write is dropped.
void on_signal(int)
{
    char byte = 1;
    [[maybe_unused]] auto written = write(wake_pipe[1], &byte, 1);
}

// Accepts only text that is entirely decimal digits with a value from 0 to 65535: "5001x" fails
// because parsing stops before the x, "70000" fails the range check and "" fails to parse. On
// failure port is left unchanged.
bool parse_port(std::string_view text, std::uint16_t& port)
{
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// Returns exit status 2 so each caller can end main with `return usage();`.
int usage()
{
    std::cerr << "usage: fake-nas [--address 127.0.0.1] [--https-port 5001] [--http-port 5000] [--no-http] [--no-https] [--demo] [--log-requests] [--movie-service PORT] [--big-folder COUNT] [--cut-download PATH:BYTES]\n";
    return 2;
}

// Watches standard input only when it is a pipe, a socket or a terminal. A redirected regular file
// would be read through to its end and then stop the program at once.
bool stdin_is_watched()
{
    struct stat status {};
    if (fstat(STDIN_FILENO, &status) != 0)
        return false;
    return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || isatty(STDIN_FILENO);
}

}

int main(int argc, char** argv)
{
    using tarvelo::fake::FakeNas;
    // These defaults replace whatever FakeNas::Options holds, so both servers use the usual ports
    // unless an option overrides them.
    FakeNas::Options options;
    options.https_port = 5001;
    options.http_port = 5000;
    bool demo = false;
    std::optional<std::uint16_t> movie_port;
    unsigned big_folder = 0;
    std::vector<std::pair<std::string, std::uint64_t>> cut_downloads;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // Moves i past the value so the loop does not read it as an option. After the last
        // argument it yields an empty view, which parse_port and from_chars reject, so a trailing
        // "--https-port" ends with usage(); "--address" alone sets an empty address.
        auto next = [&]() -> std::string_view { return i + 1 < argc ? std::string_view(argv[++i]) : std::string_view(); };
        if (argument == "--address") {
            options.address = std::string(next());
        } else if (argument == "--https-port") {
            if (!parse_port(next(), options.https_port))
                return usage();
        } else if (argument == "--http-port") {
            if (!parse_port(next(), options.http_port))
                return usage();
        } else if (argument == "--no-http") {
            options.serve_http = false;
        } else if (argument == "--no-https") {
            options.serve_https = false;
        } else if (argument == "--movie-service") {
            std::uint16_t port = 0;
            if (!parse_port(next(), port))
                return usage();
            movie_port = port;
        } else if (argument == "--big-folder") {
            auto text = next();
            // Parses straight into big_folder. Any text that is not wholly a number, or a count
            // above 1'000'000, exits through usage().
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), big_folder);
            if (error != std::errc() || end != text.data() + text.size() || big_folder > 1'000'000)
                return usage();
        } else if (argument == "--cut-download") {
            // PATH:BYTES: the download of that file stops after BYTES (a device failing midway).
            auto text = next();
            // Splits at the last colon so the path itself may hold colons: "/a:b/c.mp4:4096" gives
            // path "/a:b/c.mp4" and 4096 bytes.
            auto colon = text.rfind(':');
            std::uint64_t bytes = 0;
            if (colon == std::string_view::npos
                || std::from_chars(text.data() + colon + 1, text.data() + text.size(), bytes).ec != std::errc())
                return usage();
            cut_downloads.emplace_back(std::string(text.substr(0, colon)), bytes);
        } else if (argument == "--demo") {
            demo = true;
        } else if (argument == "--log-requests") {
            // API and method only: parameters carry passwords and session ids.
            options.on_request = [](tarvelo::fake::RecordedRequest const& request) {
                // One static mutex is shared by every call of this callback, so log lines written
                // at the same time do not interleave.
                static std::mutex output;
                std::lock_guard lock(output);
                std::cout << "[fake-nas] " << request.method << " " << request.path << " " << request.api() << " "
                          << request.api_method() << std::endl;
            };
        } else {
            return usage();
        }
    }
    // Runs before the two loops below so that --cut-download and --big-folder change the demo tree
    // rather than being replaced by it.
    if (demo)
        options.state = tarvelo::fake::demo_state();
    for (auto const& [path, bytes] : cut_downloads) {
        // Every cut path must name an existing file; a folder or an unknown path exits with status
        // 2.
        auto* node = options.state.file_station.files.find(path);
        if (!node || node->is_directory)
            return usage();
        node->cut_after = bytes;
    }
    // A folder of COUNT entries for measuring large listings: every tenth a folder,
    // the others files of about a megabyte.
    for (unsigned i = 0; i < big_folder; ++i) {
        // Numbering starts at 100000 so every name has six digits and names sort in creation
        // order. For example, i=0 gives folder "clip 100000", and i=1 gives "clip 100001.mp4" of
        // 1'004'096 bytes.
        auto path = std::string(big_folder_path) + "/clip " + std::to_string(100000 + i);
        if (i % 10 == 0)
            options.state.file_station.files.add_folder(path);
        else
            options.state.file_station.files.add_file(path + ".mp4", 1'000'000ull + i * 4096ull);
    }

    // The pipe must exist before the handlers are installed, because on_signal writes to
    // wake_pipe[1].
    if (pipe(wake_pipe) != 0)
        return 1;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // With SIGPIPE ignored, writing to a peer that has gone away fails with an error instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // Anything the servers' constructors throw is caught below, printed, and turned into exit
        // status 1.
        FakeNas nas(options);
        // The movie service answers on PORT (HTTPS, test CA) and its pictures on PORT + 1 (HTTP).
        std::unique_ptr<tarvelo::fake::FakeMovieService> movies;
        if (movie_port) {
            movies = std::make_unique<tarvelo::fake::FakeMovieService>(tarvelo::fake::FakeMovieService::Options {
                *movie_port, static_cast<std::uint16_t>(*movie_port ? *movie_port + 1 : 0), true });
            std::cout << "[fake-nas] movie service on " << movies->host() << " key " << tarvelo::fake::FakeMovieService::api_key
                      << " ca " << tarvelo::fake::test_ca_file() << " images " << movies->image_base() << std::endl;
        }
        if (nas.https_port())
            std::cout << "[fake-nas] listening on " << nas.https_url() << " (HTTPS, self-signed)" << std::endl;
        if (nas.http_port())
            std::cout << "[fake-nas] listening on " << nas.http_url() << " (HTTP)" << std::endl;
        if (demo) {
            std::cout << "[fake-nas] demo accounts: demo/demo (administrator), twostep/twostep (two-step), guest/guest (not an administrator)" << std::endl;
            std::cout << "[fake-nas] two-step code for twostep: " << tarvelo::fake::demo_two_step_code << std::endl;
        }

        // Entry 0 is the wake pipe and entry 1 is standard input. With count 1, poll looks at the
        // pipe alone.
        pollfd watched[2] = { { wake_pipe[0], POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        nfds_t count = stdin_is_watched() ? 2 : 1;
        char buffer[512];
        while (true) {
            // A signal arriving during poll can make it fail with EINTR. The loop then polls again
            // and finds the byte the handler wrote.
            if (poll(watched, count, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            // Any event on the wake pipe, whether a signal byte or an error, ends the loop.
            if (watched[0].revents)
                break;
            if (count == 2 && watched[1].revents) {
                // Input is read and thrown away. A return of 0 (the other end closed) or an error
                // stops the program, which is how it follows a parent that dies.
                auto got = read(STDIN_FILENO, buffer, sizeof buffer);
                if (got <= 0)
                    break;
            }
        }
        // Leaving the try block destroys movies and then nas, stopping both before main returns.
        std::cout << "[fake-nas] stopping" << std::endl;
    } catch (std::exception const& error) {
        std::cerr << "[fake-nas] " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
