// Cost of the command surface itself: one call through the dispatcher, as a task
// on the worker pool and inline, with a body that does nothing.

#include "platform/countdown.h"
#include "platform/fifo_mutex.h"
#include "platform/worker_pool.h"
#include "command/dispatcher.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tarvelo;

CommandList const& bench_table()
{
    static CommandList const table = {
        { "nas_logout", RunMode::Task, [](Call const&) -> CommandResult { return Value(nullptr); } },
        { "secure_load", RunMode::Inline, [](Call const&) -> CommandResult { return Value(nullptr); } },
    };
    return table;
}

// One task call answered, one at a time: the latency of a round trip.
void task_round_trip(benchmark::State& state)
{
    Dispatcher dispatcher(AppState {}, bench_table());
    for (auto _ : state) {
        Countdown answered(1);
        dispatcher.handle("nas_logout", Json::object(), [&](auto) { answered.count_down(); });
        answered.wait();
    }
}
BENCHMARK(task_round_trip)->UseRealTime();

// Many task calls in flight at once, as a page that loads a view does.
void task_burst(benchmark::State& state)
{
    Dispatcher dispatcher(AppState {}, bench_table());
    auto const calls = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        Countdown answered(calls);
        for (std::size_t i = 0; i < calls; ++i)
            dispatcher.handle("nas_logout", Json::object(), [&](auto) { answered.count_down(); });
        answered.wait();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(task_burst)->Arg(64)->UseRealTime();

void inline_call(benchmark::State& state)
{
    Dispatcher dispatcher(AppState {}, bench_table());
    for (auto _ : state)
        dispatcher.handle("secure_load", Json::object(), [](auto outcome) { benchmark::DoNotOptimize(outcome); });
}
BENCHMARK(inline_call);

void unknown_name(benchmark::State& state)
{
    Dispatcher dispatcher(AppState {}, bench_table());
    for (auto _ : state)
        benchmark::DoNotOptimize(dispatcher.handle("share_permissions_by_usr", Json::object(), [](auto) { }));
}
BENCHMARK(unknown_name);

void session_lock_uncontended(benchmark::State& state)
{
    Guarded<int> session { 0 };
    for (auto _ : state)
        ++*session.lock();
}
BENCHMARK(session_lock_uncontended);

}

BENCHMARK_MAIN();
