// package_install with a 50 ms check interval: how long it holds the session lock
// against checks x (interval + the fake device's reply time), and whether the
// container reads queued behind it reach the device in the order they asked once it
// ends (read from the device's records).

#include "signin/login.h"
#include "admin/package_install.h"
#include "admin/requests.h"
#include "app/command_table.h"
#include "fake_nas/fake_nas.h"
#include "command/app_state.h"
#include "command/command.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace tarvelo;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Calls the named command's body from the application's table directly, on the calling thread,
// with the given state.
CommandResult run(std::string_view name, Json const& args, AppState& state)
{
    auto const& table = command_table();
    auto spec = std::ranges::find_if(table, [&](CommandSpec const& s) { return s.name == name; });
    return spec->body(Call { spec->name, args, state });
}

void install_hold(benchmark::State& state)
{
    constexpr int checks = 40;
    constexpr auto interval = 50ms;
    constexpr int queued = 5;
    fake::FakeNas::Options options;
    options.state = fake::demo_state();
    fake::FakeNas nas(options);
    AppState app;
    auto session = SynologyApi::create(nas.address(), nas.https_port(), SynologyApi::Scheme::Https);
    if (!signin::sign_in_session(session, { "demo", "demo" })) {
        state.SkipWithError("sign-in failed");
        return;
    }
    // The fake's reply time for one download check (median of 31).
    nas.with_state([](fake::NasState& s) { s.admin.downloads["@SYNOPKG_DOWNLOAD_x"] = { "NoteStation", 1'000'000, "" }; });
    std::vector<double> replies;
    for (int i = 0; i < 31; ++i) {
        auto start = Clock::now();
        (void)session.send(admin::packages::check_download("@SYNOPKG_DOWNLOAD_x"));
        replies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::ranges::sort(replies);
    // Sorted, index 31 / 2 = 15 is the middle of 31 samples.
    double reply_ms = replies[replies.size() / 2];
    app.session->store(std::move(session));
    // The install checks 40 times, 50 ms apart.
    app.install_polling = { interval, checks };

    double ratio = 0;
    bool in_order = true;
    for (auto _ : state) {
        // The check counter is reset and the package removed, so each iteration installs from the
        // same starting state.
        nas.with_state([](fake::NasState& s) {
            s.admin.download_checks = checks - 1;
            std::erase_if(s.system.packages, [](fake::Package const& p) { return p.id == "NoteStation"; });
        });
        // Clearing here keeps only this iteration's requests for the order check below.
        nas.clear_requests();
        Json args = { { "id", "NoteStation" }, { "url", "https://packages.tarvelo.test/NoteStation-2.6.4-10627.spk" },
            { "volume", "/volume1" }, { "size", 31457280 }, { "checksum", "" } };
        Clock::time_point started, ended;
        std::thread installer([&] {
            started = Clock::now();
            (void)run("package_install", args, app);
            ended = Clock::now();
        });
        // The readers start only once the install's first request has reached the device, so they
        // queue behind a lock that is already held.
        while (nas.requests().empty())
            std::this_thread::sleep_for(1ms);
        std::vector<std::thread> readers;
        // Waiting for a queue length of i + 2 (2 for poll-0, 6 for poll-4) fixes the order in
        // which the readers join the queue.
        for (int i = 0; i < queued; ++i) {
            readers.emplace_back([&app, i] { (void)run("docker_get_container", { { "name", "poll-" + std::to_string(i) } }, app); });
            // The next read asks only once this one waits in the lock's queue.
            while (app.session->queue_length() < static_cast<std::uint64_t>(i) + 2)
                std::this_thread::sleep_for(100us);
        }
        installer.join();
        for (auto& reader : readers)
            reader.join();
        double hold_ms = std::chrono::duration<double, std::milli>(ended - started).count();
        // The bound is checks × (interval + reply time); with a 2 ms reply, 40 × 52 = 2,080 ms.
        double expected_ms = checks * (std::chrono::duration<double, std::milli>(interval).count() + reply_ms);
        ratio = hold_ms / expected_ms;
        auto requests = nas.requests();
        std::vector<std::string> order;
        std::size_t last_install = 0;
        // Container reads are gathered in arrival order; last_install ends as the index of the
        // last request of any other kind.
        for (std::size_t i = 0; i < requests.size(); ++i) {
            if (requests[i].api() == "SYNO.Docker.Container")
                order.push_back(requests[i].param("name"));
            else
                last_install = i;
        }
        // All five reads must be the last five requests. With 50 requests, the install's last is
        // at 44 and the reads fill 45 to 49: 44 + 5 + 1 = 50.
        in_order = order.size() == queued && last_install + queued + 1 == requests.size();
        for (int i = 0; i < queued && in_order; ++i)
            in_order = order[static_cast<std::size_t>(i)] == "poll-" + std::to_string(i);
        // The iteration's time is the install's hold, not the readers' waits.
        state.SetIterationTime(hold_ms / 1000.0);
        state.counters["hold_ms"] = hold_ms;
        state.counters["reply_ms"] = reply_ms;
    }
    // Both values are overwritten each iteration, so they report the last of the three.
    state.counters["hold_vs_bound"] = ratio;
    state.counters["queued_in_order"] = in_order ? 1 : 0;
}
BENCHMARK(install_hold)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
