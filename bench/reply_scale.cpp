// How tarvelo-host's cost grows with the size of a reply it passes on: folder listings
// of 200, 2,000, 20,000 and 40,000 entries and a log read of 100,000 lines, each sent
// through the host (a JSON line in, the answer line out) and straight to the fake
// device with the session client (libcurl, the reply parsed). The goal is a cost per
// entry that stays flat as the reply grows: the host's processor time per entry at
// 40,000 within 1.5x of its figure at 2,000.
//
// Counters per size: the host's processor time per call and per entry (whole process,
// from /proc), the direct client's (its thread's own), their ratio, and the host's
// peak resident memory (VmHWM). Processor times do not depend on the machine's load
// the way wall times do; each side runs in turn, round by round.
//
// Run inside a network namespace of its own, beside tarvelo-host:
//     tools/netns.sh taskset -c 0,1 build/release/bench_reply_scale

#include "fake_nas/fake_nas.h"
#include "fake_nas/host_process.h"
#include "file_station/requests.h"
#include "lib/median.h"
#include "session/synology_api.h"
#include "signin/login.h"
#include "system/requests.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace tarvelo;

constexpr int listing_sizes[] = { 200, 2000, 20000, 40000 };
constexpr int log_lines = 100000;

std::string folder_of(int entries)
{
    return "/docs/Listing " + std::to_string(entries);
}

fake::FakeNas& device()
{
    static fake::FakeNas nas { [] {
        fake::FakeNas::Options options;
        options.serve_http = false;
        auto& files = options.state.file_station.files;
        for (int entries : listing_sizes) {
            // Filled in place: adding entry by entry checks every name already there.
            auto& folder = files.add_folder(folder_of(entries));
            for (int i = 0; i < entries; ++i) {
                auto name = "clip " + std::to_string(100000 + i) + (i % 10 == 0 ? "" : ".mp4");
                auto now = files.tick();
                folder.children.push_back(fake::FileNode { name, i % 10 == 0, 1'000'000ull + static_cast<unsigned>(i) * 4096, std::nullopt, now, now });
            }
        }
        auto& logs = options.state.system.logs;
        logs.reserve(log_lines);
        static constexpr char const* levels[] = { "info", "warn", "err" };
        for (int i = 0; i < log_lines; ++i) {
            char time[32];
            std::snprintf(time, sizeof time, "2026/12/%02d %02d:%02d:%02d", 1 + i / 86400 % 28, i / 3600 % 24, i / 60 % 60, i % 60);
            logs.push_back({ time, levels[i % 3], "System", "admin", "User [admin] signed in from [10.0.0." + std::to_string(i % 250) + "] line " + std::to_string(i) });
        }
        return options;
    }() };
    return nas;
}

SynologyApi signed_in_session()
{
    auto session = SynologyApi::create(device().address(), device().https_port(), SynologyApi::Scheme::Https);
    auto signed_in = signin::sign_in_session(session, { "admin", "admin-password" });
    if (!signed_in || !is_success(*signed_in))
        throw std::runtime_error("direct sign-in failed");
    return session;
}

long status_kib(pid_t process, std::string_view field)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field))
            return std::stol(line.substr(field.size()));
    }
    return 0;
}

// User and system time the process has spent so far, in milliseconds.
double process_cpu_ms(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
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

double thread_cpu_ms()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A host of its own for each benchmark, so that its peak memory is that of its calls.
std::unique_ptr<testing_host::HostProcess> signed_in_host()
{
    auto host = std::make_unique<testing_host::HostProcess>(testing_host::HostOptions { .program = testing_host::host_beside_this_program(),
        .errors = testing_host::ErrorOutput::Inherited,
        .answer_pipe_bytes = 1 << 20 });
    if (host->start_error())
        throw std::runtime_error(*host->start_error());
    auto answer = host->call("nas_login",
        { { "request", { { "address", device().https_url() }, { "username", "admin" }, { "password", "admin-password" } } } });
    if (!answer.contains("ok") || !answer["ok"].value("success", false))
        throw std::runtime_error("sign-in through tarvelo-host failed");
    return host;
}

std::size_t count_of(std::string_view text, std::string_view needle)
{
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// `rounds` calls on each side, in turn. `direct` sends the request and answers the
// number of entries read; `through_host` answers the answer line.
template<typename Direct, typename Host>
void compare(benchmark::State& state, int entries, int rounds, testing_host::HostProcess& host, Direct const& direct, Host const& through_host,
    std::string_view entry_mark)
{
    double direct_cpu = 0, host_cpu = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            auto before = thread_cpu_ms();
            auto read = direct();
            direct_cpu += thread_cpu_ms() - before;
            if (read != static_cast<std::size_t>(entries)) {
                state.SkipWithError("the direct request did not answer every entry");
                return;
            }
            before = process_cpu_ms(host.pid());
            auto line = through_host();
            host_cpu += process_cpu_ms(host.pid()) - before;
            if (!line)
                throw std::runtime_error("tarvelo-host ended");
            if (!line->starts_with("{\"id\":") || line->find(",\"ok\":{") == std::string_view::npos || count_of(*line, entry_mark) != static_cast<std::size_t>(entries)) {
                state.SkipWithError("the host did not answer every entry");
                return;
            }
        }
    }
    state.counters["entries"] = entries;
    state.counters["direct_cpu_ms"] = direct_cpu / rounds;
    state.counters["host_cpu_ms"] = host_cpu / rounds;
    state.counters["host_us_per_entry"] = host_cpu / rounds * 1000.0 / entries;
    state.counters["ratio"] = host_cpu / direct_cpu;
    state.counters["host_peak_MiB"] = static_cast<double>(status_kib(host.pid(), "VmHWM:")) / 1024.0;
}

// Enough rounds that the host's clock ticks (10 ms) are a small part of the sum.
int rounds_for(int entries)
{
    return entries <= 2000 ? 100 : entries <= 20000 ? 20
                                                    : 10;
}

void listing(benchmark::State& state)
{
    int const entries = static_cast<int>(state.range(0));
    auto session = signed_in_session();
    auto host = signed_in_host();
    auto const folder = folder_of(entries);
    Json const arguments { { "request", { { "folder_path", folder }, { "limit", entries } } } };
    compare(
        state, entries, rounds_for(entries), *host,
        [&]() -> std::size_t {
            auto reply = session.send(file_station::list(folder, 0, static_cast<std::uint32_t>(entries), "name", "asc"));
            return reply && reply->value("success", false) ? (*reply)["data"]["files"].size() : 0;
        },
        [&] { return host->call_line("file_list", arguments); }, "\"isdir\":");
}
BENCHMARK(listing)->Arg(200)->Arg(2000)->Arg(20000)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void logs(benchmark::State& state)
{
    auto session = signed_in_session();
    auto host = signed_in_host();
    Json const arguments { { "offset", 0 }, { "limit", log_lines } };
    compare(
        state, log_lines, 5, *host,
        [&]() -> std::size_t {
            auto reply = session.send(system::logs(0, log_lines, "general"));
            return reply && reply->value("success", false) ? (*reply)["data"]["items"].size() : 0;
        },
        [&] { return host->call_line("nas_get_logs", arguments); }, "\"orginalLogType\":");
}
BENCHMARK(logs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
