// What tarvelo-host adds to one folder listing: a folder of 2,000 entries listed
// through the host (a JSON line in, the answer line out and parsed) against the same
// request sent straight to the fake device with the session client. The goal is a
// difference of at most 10 ms between the two medians of 50.
//
// Run inside a network namespace of its own, beside tarvelo-host:
//     unshare -rn sh -c 'ip link set lo up; build/<dir>/bench_file_station_list'
// By default the device is a fake one inside this process. With
//     --device=127.0.0.1:PORT [--account=NAME] [--password=TEXT] [--folder=PATH]
// the host and the direct client both list a folder of a device already running
// (HTTPS), such as the one a window benchmark signed in to, so that the window, the
// host and the direct client are timed against the same device process. --rounds=N
// times N rounds instead of 50, so that a caller can take turns with other clients.

#include "base/json_text.h"
#include "file_station/requests.h"
#include "session/synology_api.h"
#include "signin/login.h"
#include "fake_nas/fake_nas.h"
#include "lib/median.h"
#include "fake_nas/host_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace tarvelo;

constexpr int entries = 2000;

// The device both clients reach: the in-process fake unless --device names another.
struct Target {
    std::string address;
    std::uint16_t port { 0 };
    std::string account { "admin" };
    std::string password { "admin-password" };
    std::string folder { "/docs/Two thousand" };

    bool external() const { return port != 0; }
    std::string url() const { return "https://" + address + ":" + std::to_string(port); }
};

Target& target()
{
    static Target value;
    return value;
}

fake::FakeNas::Options device_options()
{
    {
        fake::FakeNas::Options options;
        options.serve_http = false;
        for (int i = 0; i < entries; ++i) {
            auto name = "clip " + std::to_string(100000 + i) + (i % 10 == 0 ? "" : ".mp4");
            if (i % 10 == 0)
                options.state.file_station.files.add_folder(target().folder + "/" + name);
            else
                options.state.file_station.files.add_file(target().folder + "/" + name, 1'000'000ull + static_cast<unsigned>(i) * 4096);
        }
        return options;
    }
}

// The target, with the in-process device started on first use when there is no other.
Target const& device()
{
    if (!target().external()) {
        static fake::FakeNas nas { device_options() };
        target().address = nas.address();
        target().port = nas.https_port();
    }
    return target();
}

SynologyApi signed_in_session()
{
    auto session = SynologyApi::create(device().address, device().port, SynologyApi::Scheme::Https);
    auto signed_in = signin::sign_in_session(session, { device().account, device().password });
    if (!signed_in || !is_success(*signed_in))
        throw std::runtime_error("sign-in to " + device().url() + " failed");
    return session;
}

// User and system time the host has spent so far, in milliseconds.
double cpu_milliseconds(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stod(field);
        if (index == 15) {
            system = std::stod(field);
            break;
        }
    }
    return (user + system) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

Json listing_arguments()
{
    return { { "request", { { "folder_path", device().folder }, { "limit", entries } } } };
}

// The caller's own reading of the answer is left out on both sides: the direct
// request answers a value the session client has parsed, the host an answer line.
// The line is checked by counting its entries.
void check_listing_text(benchmark::State& state, std::string_view line)
{
    std::size_t count = 0;
    for (auto at = line.find("\"isdir\":"); at != std::string_view::npos; at = line.find("\"isdir\":", at + 1))
        ++count;
    if (!line.starts_with("{\"id\":") || line.find(",\"ok\":{") == std::string_view::npos || count != static_cast<std::size_t>(entries))
        state.SkipWithError("the listing did not answer 2,000 entries");
}

void check_listing(benchmark::State& state, Json const& reply)
{
    if (reply.value("success", false) != true || reply["data"]["files"].size() != static_cast<std::size_t>(entries))
        state.SkipWithError("the listing did not answer 2,000 entries");
}

// The pieces around the listing: writing the reply as text with nlohmann/json and
// reading that text back (what a caller of the host does).
Json const& listing_reply()
{
    static Json const reply = [] {
        return signed_in_session().send(file_station::list(device().folder, 0, entries, "name", "asc")).value_or(Json());
    }();
    return reply;
}

void write_reply_text(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(listing_reply().dump());
    state.counters["bytes"] = static_cast<double>(listing_reply().dump().size());
}
BENCHMARK(write_reply_text)->Unit(benchmark::kMillisecond);

void read_reply_text(benchmark::State& state)
{
    auto text = listing_reply().dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(read_reply_text)->Unit(benchmark::kMillisecond);

// The same reply text written back by base/json_text.h (how the host writes a listing
// it passes on), against the limit: copying its bytes once.
void write_reply_text_directly(benchmark::State& state)
{
    auto text = listing_reply().dump();
    if (canonical_json_text(text) != text)
        state.SkipWithError("the direct writer's text differs from nlohmann/json's");
    for (auto _ : state)
        benchmark::DoNotOptimize(canonical_json_text(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(write_reply_text_directly)->Unit(benchmark::kMillisecond);

void copy_reply_bytes(benchmark::State& state)
{
    auto text = listing_reply().dump();
    for (auto _ : state) {
        std::string copy(text);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(copy_reply_bytes)->Unit(benchmark::kMillisecond);

testing_host::HostProcess& signed_in_host()
{
    // A pipe holds 64 KiB by default, so a listing's answer line would cross it in a
    // dozen hand-overs between the two processes; the window's bridge has no pipe.
    static testing_host::HostProcess host({ .program = testing_host::host_beside_this_program(),
        .errors = testing_host::ErrorOutput::Inherited,
        .answer_pipe_bytes = 1 << 20 });
    if (host.start_error())
        throw std::runtime_error(*host.start_error());
    static bool const signed_in = [] {
        auto answer = host.call("nas_login",
            { { "request", { { "address", device().url() }, { "username", device().account }, { "password", device().password } } } });
        return answer.contains("ok") && answer["ok"].value("success", false);
    }();
    if (!signed_in)
        throw std::runtime_error("sign-in through tarvelo-host failed");
    return host;
}

int& listing_rounds()
{
    static int rounds = 50;
    return rounds;
}

// 50 rounds (or --rounds), each one listing sent straight to the device and one through the host,
// so that both sides see the same load on the machine. The counters are the two
// medians and their difference, in milliseconds.
void listing_direct_and_through_host(benchmark::State& state)
{
    int const rounds = listing_rounds();
    auto session = signed_in_session();
    auto& host = signed_in_host();
    std::vector<double> direct, through_host;
    auto milliseconds_since = [](auto start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    auto thread_cpu_milliseconds = [] {
        timespec now {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    double direct_cpu = 0, host_cpu = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            auto cpu_before = thread_cpu_milliseconds();
            auto reply = session.send(file_station::list(device().folder, 0, entries, "name", "asc"));
            direct.push_back(milliseconds_since(start));
            direct_cpu += thread_cpu_milliseconds() - cpu_before;
            if (!reply) {
                state.SkipWithError(reply.error().c_str());
                return;
            }
            check_listing(state, *reply);

            start = std::chrono::steady_clock::now();
            auto host_before = cpu_milliseconds(host.pid());
            auto line = host.call_line("file_list", listing_arguments());
            through_host.push_back(milliseconds_since(start));
            host_cpu += cpu_milliseconds(host.pid()) - host_before;
            if (!line)
                throw std::runtime_error("tarvelo-host ended");
            check_listing_text(state, *line);
        }
    }
    auto direct_median = median_of(direct), host_median = median_of(through_host);
    state.counters["direct_ms"] = direct_median;
    state.counters["host_ms"] = host_median;
    state.counters["difference_ms"] = host_median - direct_median;
    // Processor time per listing: the client's own (sending, reading and parsing the
    // device's reply) against the whole host's (the same, plus dispatching and writing
    // the answer line). Unlike the medians, these do not depend on the machine's load.
    state.counters["direct_cpu_ms"] = direct_cpu / rounds;
    state.counters["host_cpu_ms"] = host_cpu / rounds;
}
BENCHMARK(listing_direct_and_through_host)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::string_view const argument = argv[i];
        auto value_of = [&](std::string_view option) -> std::optional<std::string> {
            if (!argument.starts_with(option))
                return std::nullopt;
            return std::string(argument.substr(option.size()));
        };
        if (auto device = value_of("--device=")) {
            auto const colon = device->rfind(':');
            unsigned port = 0;
            bool read = false;
            if (colon != std::string::npos) {
                char const* const last = device->data() + device->size();
                auto [end, error] = std::from_chars(device->data() + colon + 1, last, port);
                read = error == std::errc() && end == last && port != 0 && port <= 65535;
            }
            if (!read) {
                std::fprintf(stderr, "--device takes ADDRESS:PORT\n");
                return 2;
            }
            target().address = device->substr(0, colon);
            target().port = static_cast<std::uint16_t>(port);
        } else if (auto account = value_of("--account="))
            target().account = *account;
        else if (auto password = value_of("--password="))
            target().password = *password;
        else if (auto folder = value_of("--folder="))
            target().folder = *folder;
        else if (auto rounds = value_of("--rounds=")) {
            auto [end, error] = std::from_chars(rounds->data(), rounds->data() + rounds->size(), listing_rounds());
            if (error != std::errc() || end != rounds->data() + rounds->size() || listing_rounds() < 1) {
                std::fprintf(stderr, "--rounds takes a whole number above 0\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
