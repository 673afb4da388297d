// A page of 72 photo tiles asks for its thumbnails as the page's queue does: 8 at
// once, each call as the command runs it (the URL under the session lock, the fetch
// without it). The fake device answers each thumbnail after 50 ms.
//
// Reports, per iteration: the most thumbnails in flight at the device at once
// (peak_in_flight, counted by the fake while it answers), the time for all 72
// (page_ms) and page_ms / (72 / 8 × 50 ms), which should stay at or below 1.2.
// `with_lock_holder` runs the same while another command keeps taking the session
// lock for 50 ms at a time (a count the device answers after 50 ms).
//
// Run inside a network namespace: tools/netns.sh build/.../bench_photo_thumbnails

#include "app/command_table.h"
#include "session/synology_api.h"
#include "signin/login.h"
#include "fake_nas/fake_nas.h"
#include "fake_nas/photos/pictures.h"
#include "command/app_state.h"
#include "command/command.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace tarvelo;
using Clock = std::chrono::steady_clock;

constexpr auto latency = 50ms;
constexpr int tiles = 72;
constexpr int at_once = 8;

// A command of the application's table, called with its arguments and state.
std::function<CommandResult(Json const&, AppState&)> command(std::string_view name)
{
    for (auto const& entry : command_table()) {
        if (entry.name == name)
            return [&entry](Json const& args, AppState& app) { return entry.body(Call { entry.name, args, app }); };
    }
    return {};
}

void run_page(benchmark::State& state, bool lock_holder, bool https = true)
{
    fake::FakeNas nas;
    auto gauge = nas.with_state([](fake::NasState& s) {
        s.photos.thumbnail_latency = latency;
        for (int i = 0; i < tiles; ++i) {
            auto item = fake::photos::make_item(5000 + i, "t.jpg", 1'700'000'000 + i);
            // The fake draws a picture once and keeps it; drawn here, the drawing (which a
            // device does not add to its latency) stays out of the first iteration.
            auto [width, height] = fake::photos::thumbnail_extent("m", item.width, item.height);
            fake::photos::jpeg_picture({ item.picture_seed(), width, height, item.type == "video" });
            s.photos.personal.items.push_back(std::move(item));
        }
        return s.photos.gauge;
    });
    AppState app;
    auto session = https ? SynologyApi::create(nas.address(), nas.https_port(), SynologyApi::Scheme::Https)
                         : SynologyApi::create(nas.address(), nas.http_port(), SynologyApi::Scheme::Http);
    if (!signin::sign_in_session(session, { "admin", "admin-password" })) {
        state.SkipWithError("sign-in failed");
        return;
    }
    app.session->store(std::move(session));
    auto thumbnail = command("photo_get_thumbnail");
    auto count = command("photo_count");
    if (lock_holder)
        nas.script(fake::Fault::delayed("SYNO.Foto.Browse.Item", latency).repeat(-1));
    std::vector<double> ratios;
    for (auto _ : state) {
        gauge->reset();
        std::atomic<bool> stop { false };
        std::thread holder;
        if (lock_holder) {
            holder = std::thread([&] {
                while (!stop)
                    count(Json::object(), app);
            });
        }
        std::atomic<int> next { 0 };
        std::atomic<int> failures { 0 };
        auto started = Clock::now();
        std::vector<std::thread> workers;
        for (int w = 0; w < at_once; ++w) {
            workers.emplace_back([&] {
                for (int i = next++; i < tiles; i = next++) {
                    auto id = 5000 + i;
                    Json args { { "request", { { "id", id }, { "cache_key", std::to_string(id) + "_" + std::to_string(1'700'000'000 + id) } } } };
                    if (!thumbnail(args, app))
                        ++failures;
                }
            });
        }
        for (auto& worker : workers)
            worker.join();
        auto page_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        stop = true;
        if (holder.joinable())
            holder.join();
        if (failures)
            state.SkipWithError("a thumbnail failed");
        state.counters["peak_in_flight"] = gauge->peak.load();
        ratios.push_back(page_ms / (double(tiles) / at_once * std::chrono::duration<double, std::milli>(latency).count()));
        std::fprintf(stderr, "iteration page_ms %.1f\n", page_ms);
    }
    std::ranges::sort(ratios);
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
}

void page_of_thumbnails(benchmark::State& state) { run_page(state, false); }
void with_lock_holder(benchmark::State& state) { run_page(state, true); }
// Plain HTTP: the same without a TLS handshake per thumbnail (each call has a client of its own).
void page_of_thumbnails_http(benchmark::State& state) { run_page(state, false, false); }

}

BENCHMARK(page_of_thumbnails)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(with_lock_holder)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(page_of_thumbnails_http)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
