#include "platform/countdown.h"
#include "platform/worker_pool.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, JobsNeverWaitForAFreeThreadAndSurplusWorkersEndWhenIdle)
{
    WorkerPool pool({ .core_workers = 2, .idle_timeout = 20ms });

    // Every job blocks until all of them run at once: a pool with a fixed number
    // of threads would never get there.
    constexpr int job_count = 64;
    Countdown all_running(job_count);
    Countdown release(1);
    Countdown finished(job_count);
    for (int i = 0; i < job_count; ++i) {
        pool.spawn([&] {
            all_running.count_down();
            release.wait();
            finished.count_down();
        });
    }
    EXPECT_TRUE(all_running.wait(Deadline::after(patience)));
    EXPECT_GE(pool.worker_count(), std::size_t(job_count));
    release.count_down();
    ASSERT_TRUE(finished.wait(Deadline::after(patience)));

    EXPECT_TRUE(pool.wait_for_worker_count_at_most(2, patience));
    // The core workers stay for the next jobs.
    EXPECT_FALSE(pool.wait_for_worker_count_at_most(1, 100ms));

    Countdown reused(1);
    pool.spawn([&] { reused.count_down(); });
    EXPECT_TRUE(reused.wait(Deadline::after(patience)));
}

TEST(WorkerPool, JobsHandedToWorkersThatAreTimingOutAreNeverLost)
{
    // With no idle time at all, every surplus worker ends the moment it is idle,
    // so spawners keep meeting workers that are just giving up.
    WorkerPool pool({ .core_workers = 1, .idle_timeout = 0ms });
    constexpr int spawners = 4;
    constexpr int jobs_each = 2000;
    Countdown finished(spawners * jobs_each);
    std::vector<std::thread> threads;
    threads.reserve(spawners);
    for (int spawner = 0; spawner < spawners; ++spawner) {
        threads.emplace_back([&] {
            for (int job = 0; job < jobs_each; ++job)
                pool.spawn([&] { finished.count_down(); });
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(finished.wait(Deadline::after(patience))) << finished.remaining() << " jobs never ran";
    EXPECT_TRUE(pool.wait_for_worker_count_at_most(1, patience));
}

TEST(WorkerPool, AThrowingJobEndsOnlyItself)
{
    WorkerPool pool({ .core_workers = 1, .idle_timeout = 1s });
    pool.spawn([] { throw std::runtime_error("stray fault"); });
    pool.spawn([] { throw 42; });

    Countdown later_jobs(20);
    for (int i = 0; i < 20; ++i)
        pool.spawn([&] { later_jobs.count_down(); });
    EXPECT_TRUE(later_jobs.wait(Deadline::after(patience)));
}

TEST(WorkerPool, DestroyingThePoolWaitsForItsJobs)
{
    std::atomic<int> done { 0 };
    {
        WorkerPool pool({ .core_workers = 1, .idle_timeout = 1s });
        for (int i = 0; i < 100; ++i) {
            pool.spawn([&, i] {
                // Jobs that spawn jobs during the drain are run too.
                if (i < 10)
                    pool.spawn([&] { done.fetch_add(1); });
                done.fetch_add(1);
            });
        }
    }
    EXPECT_EQ(done.load(), 110);
}

// The step after work (the shared pool's giving back of free memory) runs once per
// burst, on the worker that leaves the pool idle, and never while nothing runs: not
// when surplus workers time out and end, nor again within its spacing.
TEST(WorkerPool, TheStepAfterWorkRunsOnceABurstAndNeverAtRest)
{
    struct Case {
        char const* name;
        std::chrono::milliseconds spacing;
        int calls_after_two_bursts;
    };
    Case const cases[] = {
        { "every burst", 0ms, 2 },
        { "within the spacing", std::chrono::hours(1), 1 },
    };
    for (auto const& example : cases) {
        std::atomic<int> calls { 0 };
        std::atomic<int> busy_at_call { -1 };
        std::atomic<int> busy { 0 };
        Countdown first_call(1);
        Countdown every_call(example.calls_after_two_bursts);
        WorkerPool pool({ .core_workers = 2, .idle_timeout = 20ms, .after_work = [&] {
                             busy_at_call = busy.load();
                             if (calls.fetch_add(1) == 0)
                                 first_call.count_down();
                             every_call.count_down();
                         },
            .after_work_spacing = example.spacing });
        auto burst = [&] {
            int const calls_before = calls.load();
            constexpr int job_count = 16;
            Countdown all_running(job_count);
            Countdown release(1);
            Countdown finished(job_count);
            for (int i = 0; i < job_count; ++i) {
                pool.spawn([&] {
                    ++busy;
                    all_running.count_down();
                    release.wait();
                    --busy;
                    finished.count_down();
                });
            }
            ASSERT_TRUE(all_running.wait(Deadline::after(patience))) << example.name;
            EXPECT_EQ(calls.load(), calls_before) << example.name << ": ran while every worker was busy";
            release.count_down();
            ASSERT_TRUE(finished.wait(Deadline::after(patience))) << example.name;
            // The surplus workers time out and end, each passing through the idle
            // list again: none of them runs the step.
            ASSERT_TRUE(pool.wait_for_worker_count_at_most(2, patience)) << example.name;
        };
        burst();
        ASSERT_TRUE(first_call.wait(Deadline::after(patience))) << example.name;
        EXPECT_EQ(calls.load(), 1) << example.name;
        EXPECT_EQ(busy_at_call.load(), 0) << example.name;
        burst();
        ASSERT_TRUE(every_call.wait(Deadline::after(patience))) << example.name;
        EXPECT_EQ(calls.load(), example.calls_after_two_bursts) << example.name;
    }
}

// A burst that ends within the spacing of the step's last run is not left without
// it: the step runs once the spacing has passed, with nothing new to wake the pool.
TEST(WorkerPool, TheStepAfterTheLastBurstRunsOnceItsSpacingHasPassed)
{
    std::atomic<int> calls { 0 };
    Countdown two_calls(2);
    WorkerPool pool({ .core_workers = 1, .idle_timeout = std::chrono::hours(1), .after_work = [&] {
                         ++calls;
                         two_calls.count_down();
                     },
        .after_work_spacing = 200ms });
    for (int burst = 0; burst < 2; ++burst) {
        Countdown done(1);
        pool.spawn([&] { done.count_down(); });
        ASSERT_TRUE(done.wait(Deadline::after(patience)));
        // The second burst comes once the first one's step has run, else one step
        // may follow both.
        if (burst == 0) {
            ASSERT_TRUE(eventually([&] { return calls.load() == 1; }));
        }
    }
    ASSERT_TRUE(two_calls.wait(Deadline::after(patience))) << "the second burst's step never ran";
    EXPECT_EQ(calls.load(), 2);
}

}
}
