// A thousand calls at once: half of them queue on the session lock behind a device
// call that does not end until the test lets it, half are store calls. The store
// answers while the queue stands, the queue is served in the order it formed, every
// call is answered once, and the process's threads and heap go back to their idle
// figures afterwards. The measured figures are written to the test's log.

#include "platform/countdown.h"
#include "platform/worker_pool.h"
#include "support/commands.h"
#include "support/patience.h"
#include "support/signed_in_device.h"
#include "unit/store/store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator (GCC ships no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace tarvelo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Outcome = std::expected<std::string, std::string>;

constexpr auto patience = 120s;
// The offset of the log read that holds the session lock until the gate opens.
constexpr int holder_offset = 1'000'000;

std::size_t thread_count()
{
    return static_cast<std::size_t>(std::ranges::distance(std::filesystem::directory_iterator("/proc/self/task")));
}

// Bytes the program has allocated and not freed.
std::size_t heap_in_use()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    auto const info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The pool's idle size: the workers it keeps when nothing runs.
std::size_t idle_workers() { return std::max<std::size_t>(2, std::thread::hardware_concurrency()); }

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Every answer a call got, by call number.
class Answers {
public:
    explicit Answers(std::size_t calls)
        : m_all(calls)
    {
    }

    Responder responder(int call)
    {
        return [this, call](Outcome outcome) {
            {
                std::lock_guard lock(m_mutex);
                m_outcomes[call].push_back(std::move(outcome));
            }
            m_all.count_down();
        };
    }
    bool wait() { return m_all.wait(Deadline::after(patience)); }
    std::size_t count(int call)
    {
        std::lock_guard lock(m_mutex);
        return m_outcomes[call].size();
    }
    std::map<int, std::vector<Outcome>> outcomes()
    {
        std::lock_guard lock(m_mutex);
        return m_outcomes;
    }

private:
    std::mutex m_mutex;
    std::map<int, std::vector<Outcome>> m_outcomes;
    Countdown m_all;
};

struct RoundFigures {
    double slowest_store_call_ms { 0 };
    double all_store_calls_ms { 0 };
    std::size_t threads_with_queue { 0 };
};

class LoadTest : public testing::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The log read answers its own offset; the holder's read waits for the gate.
        device.nas.handle("SYNO.Core.SyslogClient.Log", "list", [this](fake::Call& call) {
            auto const offset = std::stoi(call.param("offset"));
            std::unique_lock lock(mutex);
            if (offset == holder_offset) {
                auto const arrived = holder_arrived;
                auto const open = gate;
                lock.unlock();
                arrived->count_down();
                // Until the round opens it (or `TearDown` does): a round of 500 calls
                // may take longer than any fixed patience on a slow machine.
                open->wait(Deadline::never());
            } else {
                served.push_back(offset);
            }
            return fake::ok({ { "offset", offset } });
        });
    }

    // A round that failed half-way must not leave the device's thread waiting.
    void TearDown() override
    {
        {
            std::lock_guard lock(mutex);
            if (gate)
                gate->count_down();
        }
        StoreTest::TearDown();
    }

    // `waiters` log reads queue behind the holder, each joining the queue before the
    // next is called, with a store save called after each; then the gate opens.
    RoundFigures round(int waiters)
    {
        RoundFigures figures;
        auto const open = std::make_shared<Countdown>(1);
        auto const arrived = std::make_shared<Countdown>(1);
        {
            std::lock_guard lock(mutex);
            gate = open;
            holder_arrived = arrived;
            served.clear();
        }
        Dispatcher dispatcher(device.state, command_table());
        Answers holder(1), reads(waiters), saves(waiters);

        EXPECT_TRUE(dispatcher.handle("nas_get_logs", Json { { "offset", holder_offset } }, holder.responder(0)));
        EXPECT_TRUE(arrived->wait(Deadline::after(patience))) << "the slow call never reached the device";
        auto& queue = *device.state.session;
        Clock::duration store_time {};
        for (int call = 0; call < waiters; ++call) {
            EXPECT_TRUE(dispatcher.handle("nas_get_logs", Json { { "offset", call } }, reads.responder(call)));
            EXPECT_TRUE(queue.wait_for_queue_length_at_least(std::size_t(call) + 2, Deadline::after(patience)));

            auto const started = Clock::now();
            EXPECT_TRUE(dispatcher.handle("secure_save",
                Json { { "userUid", "load" }, { "key", "entry-" + std::to_string(call) }, { "data", "value " + std::to_string(call) } },
                saves.responder(call)));
            auto const took = Clock::now() - started;
            store_time += took;
            figures.slowest_store_call_ms = std::max(figures.slowest_store_call_ms, milliseconds(took));
            // Answered at once, with the lock still held and the queue standing.
            EXPECT_EQ(saves.count(call), 1u) << "store call " << call;
        }
        figures.all_store_calls_ms = milliseconds(store_time);
        figures.threads_with_queue = thread_count();
        EXPECT_EQ(queue.queue_length(), std::size_t(waiters) + 1);
        EXPECT_EQ(holder.count(0), 0u);
        EXPECT_EQ(reads.count(0), 0u);

        open->count_down();
        EXPECT_TRUE(holder.wait());
        EXPECT_TRUE(reads.wait()) << "not every queued call was answered";
        EXPECT_TRUE(saves.wait());

        EXPECT_EQ(holder.outcomes()[0], (std::vector<Outcome> { R"({"data":{"offset":1000000},"success":true})" }));
        std::vector<int> in_order(waiters);
        for (int call = 0; call < waiters; ++call)
            in_order[call] = call;
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(served, in_order) << "the queue was not served in the order it formed";
        }
        auto const read_outcomes = reads.outcomes();
        auto const save_outcomes = saves.outcomes();
        EXPECT_EQ(read_outcomes.size(), std::size_t(waiters));
        for (auto const& [call, outcomes] : read_outcomes)
            EXPECT_EQ(outcomes, (std::vector<Outcome> { R"({"data":{"offset":)" + std::to_string(call) + R"(},"success":true})" }));
        EXPECT_EQ(save_outcomes.size(), std::size_t(waiters));
        for (auto const& [call, outcomes] : save_outcomes)
            EXPECT_EQ(outcomes, (std::vector<Outcome> { "null" })) << "store call " << call;
        return figures;
    }

    // Waits until the extra workers have ended.
    void wait_until_idle()
    {
        EXPECT_TRUE(WorkerPool::shared().wait_for_worker_count_at_most(idle_workers(), patience));
        device.nas.clear_requests();
    }

    testing_support::SignedInDevice device;
    // The current round's, for the device's handler.
    std::mutex mutex;
    std::shared_ptr<Countdown> gate;
    std::shared_ptr<Countdown> holder_arrived;
    std::vector<int> served;
};

TEST_F(LoadTest, AThousandCallsHalfBehindTheSessionLock)
{
    constexpr int waiters = 500;
    // When idle the process runs what it ran before any call, plus the workers the
    // pool keeps.
    auto const idle_threads = thread_count() - WorkerPool::shared().worker_count() + idle_workers();
    // A worker that has left the pool may still be ending.
    auto settled_thread_count = [&] {
        eventually([&] { return thread_count() <= idle_threads; }, patience);
        return thread_count();
    };

    // A first round brings the pool, the connection, the store and the allocator to
    // the state they keep when idle; the second is measured against it.
    round(waiters);
    wait_until_idle();
    EXPECT_EQ(settled_thread_count(), idle_threads);
    auto const idle_heap = heap_in_use();

    auto const figures = round(waiters);
    auto const peak_threads = figures.threads_with_queue;
    EXPECT_GT(peak_threads, std::size_t(waiters)) << "each queued call waits on a thread of its own";

    wait_until_idle();
    auto const threads_after = settled_thread_count();
    EXPECT_EQ(threads_after, idle_threads);
    auto const heap_after = heap_in_use();
    // Nothing of a round stays: 500 queued calls and 500 saves that each kept as
    // little as 64 bytes would leave more than this.
    EXPECT_LE(heap_after, idle_heap + 32 * 1024) << "idle " << idle_heap << " bytes, after " << heap_after;

    for (int call = 0; call < waiters; call += 97) {
        auto loaded = load("load", "entry-" + std::to_string(call));
        EXPECT_EQ(testing::json_of(loaded), Json("value " + std::to_string(call)));
    }

    std::cout << "[ load     ] " << waiters << " queued calls and " << waiters << " store calls"
              << "; store calls answered in " << figures.all_store_calls_ms << " ms in all, slowest "
              << figures.slowest_store_call_ms << " ms"
              << "; threads idle " << idle_threads << ", with the queue " << peak_threads << ", after " << threads_after
              << "; heap in use idle " << idle_heap << " bytes, after " << heap_after << " bytes\n";
}

}
}
