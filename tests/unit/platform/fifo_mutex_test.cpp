#include "platform/countdown.h"
#include "platform/fifo_mutex.h"
#include "platform/worker_pool.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <vector>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;

TEST(FifoMutex, WaitersGetTheLockInTheOrderTheyAsked)
{
    Guarded<std::vector<int>> order;
    auto holder = order.lock();

    constexpr int waiter_count = 24;
    Countdown finished(waiter_count);
    for (int i = 0; i < waiter_count; ++i) {
        WorkerPool::shared().spawn([&, i] {
            order.lock()->push_back(i);
            finished.count_down();
        });
        // The next waiter starts only once this one has joined the queue.
        ASSERT_TRUE(order.mutex().wait_for_queue_length_at_least(i + 2, Deadline::after(patience)));
    }
    holder.release();
    ASSERT_TRUE(finished.wait(Deadline::after(patience)));

    std::vector<int> expected(waiter_count);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(*order.lock(), expected);
    EXPECT_EQ(order.mutex().queue_length(), 0u);
}

TEST(FifoMutex, ALongHolderDoesNotStarveJobsThatDoNotNeedTheLock)
{
    Guarded<int> session { 0 };
    // Stands for a command that keeps the session for minutes.
    auto holder = session.lock();

    // Commands queued behind it occupy pool threads while they wait.
    constexpr int queued_count = 10;
    Countdown queued_done(queued_count);
    for (int i = 0; i < queued_count; ++i) {
        WorkerPool::shared().spawn([&] {
            ++*session.lock();
            queued_done.count_down();
        });
    }
    ASSERT_TRUE(session.mutex().wait_for_queue_length_at_least(queued_count + 1, Deadline::after(patience)));

    constexpr int unrelated_count = 50;
    Countdown unrelated_done(unrelated_count);
    for (int i = 0; i < unrelated_count; ++i)
        WorkerPool::shared().spawn([&] { unrelated_done.count_down(); });
    EXPECT_TRUE(unrelated_done.wait(Deadline::after(patience)));
    EXPECT_EQ(queued_done.remaining(), std::size_t(queued_count));

    holder.release();
    ASSERT_TRUE(queued_done.wait(Deadline::after(patience)));
    EXPECT_EQ(*session.lock(), queued_count);
}

TEST(FifoMutex, AMovedLockIsReleasedOnce)
{
    Guarded<int> value { 1 };
    {
        auto first = value.lock();
        auto second = std::move(first);
        first.release(); // NOLINT(bugprone-use-after-move): a moved-from lock is no longer the holder, so this does nothing
        EXPECT_EQ(value.mutex().queue_length(), 1u);
        *second = 2;
    }
    EXPECT_EQ(value.mutex().queue_length(), 0u);
    EXPECT_EQ(*value.lock(), 2);
}

}
}
