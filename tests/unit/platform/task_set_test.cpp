/*
 * Tests TaskSet<T>. spawn queues a job, and next answers one finished job's result at a time, then
 * nullopt once none remain. Jobs that throw answer nothing and are counted by broken_count. An
 * optional constructor limit caps how many jobs run at once. Destroying the set drops jobs that
 * have not started and does not wait for the running one.
 */
#include "platform/countdown.h"
#include "platform/task_set.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;

TEST(TaskSet, CollectsEveryResultAndSkipsJobsThatBrokeDown)
{
    TaskSet<int> set;
    for (int i = 0; i < 40; ++i) {
        set.spawn([i] {
            // i % 10 == 3 picks 3, 13, 23 and 33, so four of the forty jobs throw.
            if (i % 10 == 3)
                throw std::runtime_error("probe broke down");
            return i;
        });
    }
    std::set<int> results;
    // The loop ends when next answers nullopt, which happens only after every job, thrown ones
    // included, has been accounted for.
    while (auto result = set.next())
        results.insert(*result);

    std::set<int> expected;
    for (int i = 0; i < 40; ++i) {
        if (i % 10 != 3)
            expected.insert(i);
    }
    EXPECT_EQ(results, expected);
    EXPECT_EQ(set.broken_count(), 4u);
    EXPECT_EQ(set.next(), std::nullopt);
}

TEST(TaskSet, RunsAtMostTheLimitAtATime)
{
    constexpr std::size_t limit = 4;
    std::atomic<std::size_t> running { 0 };
    std::atomic<std::size_t> most_running { 0 };
    // The first jobs hold on until `limit` of them run together, so the limit is
    // really reached, not only respected.
    Countdown first_batch(limit);

    TaskSet<bool> set(limit);
    for (int i = 0; i < 60; ++i) {
        set.spawn([&] {
            auto const now = ++running;
            auto seen = most_running.load();
            // On failure, compare_exchange_weak reloads seen, so the loop raises most_running to
            // now unless another job has already stored a higher count.
            while (now > seen && !most_running.compare_exchange_weak(seen, now)) { }
            first_batch.count_down();
            // The first four jobs block here until all four have counted down, and later jobs find
            // the countdown at zero and pass at once. A limit below four would make this wait time
            // out and return false.
            bool const batch_met = first_batch.wait(Deadline::after(patience));
            --running;
            return batch_met;
        });
    }
    int finished = 0;
    while (auto met = set.next()) {
        EXPECT_TRUE(*met);
        ++finished;
    }
    EXPECT_EQ(finished, 60);
    // Equal to the limit: a higher count would break the limit, and a lower one would mean the
    // first batch never ran together.
    EXPECT_EQ(most_running.load(), limit);
}

TEST(TaskSet, JobsNotStartedWhenTheSetEndsNeverStart)
{
    auto gate = std::make_shared<Countdown>(1);
    auto started = std::make_shared<std::atomic<int>>(0);
    auto running_ended = std::make_shared<Countdown>(1);
    {
        // A limit of 1 and the gated first job keep the five other jobs queued until the set is
        // destroyed at the end of this block.
        TaskSet<int> set(1);
        set.spawn([gate, started, running_ended] {
            ++*started;
            gate->wait();
            running_ended->count_down();
            return 0;
        });
        for (int i = 0; i < 5; ++i)
            set.spawn([started] { return ++*started; });
    }
    gate->count_down();
    ASSERT_TRUE(running_ended->wait(Deadline::after(patience)));
    // The block ended while the first job was still held at its gate, so the destructor did not
    // wait for it. A count of 1 shows that none of the queued jobs ever ran.
    EXPECT_EQ(started->load(), 1);
}

}
}
