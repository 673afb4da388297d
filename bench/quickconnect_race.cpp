// A resolution whose fastest candidate answers in 20 ms while the others hang should
// take little more than the directory round trip plus those 20 ms: the race answers
// with the first probe that succeeds and never waits for the hanging ones.
//
// Reports, per iteration: the directory round trip alone (directory_ms), the whole
// resolution (resolve_ms), and resolve_ms / (directory_ms + 20), which should stay
// at or below 1.2. Run inside a network namespace: tools/netns.sh build/.../bench_quickconnect_race

#include "signin/quickconnect.h"
#include "fake_nas/quickconnect/fake_quickconnect.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace std::chrono_literals;
using namespace tarvelo;
using Clock = std::chrono::steady_clock;

constexpr auto device_latency = 20ms;

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The device answers on 127.0.0.4; three more interfaces on the same port hang.
struct Scene {
    fake::FakeQuickConnect services;
    std::vector<std::unique_ptr<fake::SilentListener>> hanging;
    std::unique_ptr<fake::FakeDsmEndpoint> device;
    std::uint16_t port { 0 };

    bool build()
    {
        for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
            hanging.clear();
            hanging.push_back(std::make_unique<fake::SilentListener>("127.0.0.2"));
            std::uint16_t const shared_port = hanging[0]->port();
            hanging.push_back(std::make_unique<fake::SilentListener>("127.0.0.3", shared_port));
            hanging.push_back(std::make_unique<fake::SilentListener>("127.0.0.5", shared_port));
            device = std::make_unique<fake::FakeDsmEndpoint>(fake::FakeDsmEndpoint::Options {
                .address = "127.0.0.4", .port = shared_port, .delay = device_latency });
            bool listening = device->is_listening();
            for (auto const& listener : hanging)
                listening = listening && listener->is_listening();
            if (listening)
                port = shared_port;
        }
        if (port == 0)
            return false;
        services.export_environment();
        Json interfaces = Json::array();
        for (char const* address : { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5" })
            interfaces.push_back({ { "ip", address } });
        services.on_server_info(services.directory_host(), "benchid",
            fake::ServiceReply::json(Json::array({ { { "errno", 0 }, { "server", { { "interface", interfaces } } },
                { "service", { { "port", port }, { "relay_ip", "127.0.0.9" } } } } })));
        return true;
    }
};

void BM_ResolveWithHangingCandidates(benchmark::State& state)
{
    Scene scene;
    if (!scene.build()) {
        state.SkipWithError("could not bind the loopback addresses");
        return;
    }
    auto const settings = scene.services.settings();
    double directory_total = 0;
    double resolve_total = 0;
    for (auto _ : state) {
        auto const start = Clock::now();
        auto info = quickconnect::get_server_info("benchid", settings.directory_host);
        auto const directory_done = Clock::now();
        auto result = quickconnect::resolve("benchid", settings);
        auto const resolved = Clock::now();
        if (!info || !result || result->host != "127.0.0.4") {
            state.SkipWithError("resolution did not pick the answering device");
            return;
        }
        directory_total += milliseconds(directory_done - start);
        resolve_total += milliseconds(resolved - directory_done);
        state.SetIterationTime(std::chrono::duration<double>(resolved - directory_done).count());
    }
    auto const iterations = static_cast<double>(state.iterations());
    double const directory_ms = directory_total / iterations;
    double const resolve_ms = resolve_total / iterations;
    state.counters["directory_ms"] = directory_ms;
    state.counters["resolve_ms"] = resolve_ms;
    state.counters["budget_ratio"] = resolve_ms / (directory_ms + milliseconds(device_latency));
}

// Each iteration leaves six probes hanging until their 4 s time-out, so the run is
// kept short.
BENCHMARK(BM_ResolveWithHangingCandidates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}

BENCHMARK_MAIN();
