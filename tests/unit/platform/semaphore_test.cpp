/*
 * Exercises Semaphore. take answers a permit that gives itself back when it leaves scope or on
 * release, while acquire takes a bare permit. Waiters queue in arrival order, and a released
 * permit is handed straight to the first waiter instead of being returned to the count. The tests
 * observe this through available and waiting, and use WorkerPool threads with eventually to wait
 * until each waiter has queued.
 */
#include "platform/countdown.h"
#include "platform/semaphore.h"
#include "platform/worker_pool.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;

TEST(Semaphore, PermitsAreCountedAndGivenBack)
{
    Semaphore semaphore(2);
    {
        auto first = semaphore.take();
        auto second = semaphore.take(Deadline::after(0s));
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(semaphore.available(), 0u);
        // No permit is left, so the 10 ms deadline expires and take answers an empty result.
        EXPECT_FALSE(semaphore.take(Deadline::after(10ms)).has_value());
        // The waiter that gave up left the queue.
        EXPECT_EQ(semaphore.waiting(), 0u);
    }
    EXPECT_EQ(semaphore.available(), 2u);
}

TEST(Semaphore, WaitersAreServedInArrivalOrder)
{
    Semaphore semaphore(0);
    std::mutex order_mutex;
    std::vector<int> order;

    constexpr int waiter_count = 16;
    Countdown finished(waiter_count);
    for (int i = 0; i < waiter_count; ++i) {
        WorkerPool::shared().spawn([&, i] {
            auto permit = semaphore.take();
            {
                std::lock_guard lock(order_mutex);
                order.push_back(i);
            }
            permit.release();
            finished.count_down();
        });
        // The next waiter is spawned only once this one is queued, which fixes the arrival order 0
        // to 15 that the test then expects.
        ASSERT_TRUE(eventually([&] { return semaphore.waiting() >= std::size_t(i) + 1; }));
    }
    // A single permit is released into a queue of 16. Each waiter releases it after recording its
    // number, which passes it down the line, so it ends back in the semaphore with available at 1.
    semaphore.release();

    ASSERT_TRUE(finished.wait(Deadline::after(patience)));
    std::vector<int> expected(waiter_count);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(semaphore.available(), 1u);
}

TEST(Semaphore, AReleasedPermitBelongsToTheFirstWaiterBeforeItWakes)
{
    Semaphore semaphore(0);
    Countdown may_release(1);
    Countdown finished(1);
    WorkerPool::shared().spawn([&] {
        {
            auto permit = semaphore.take();
            may_release.wait();
        }
        finished.count_down();
    });
    ASSERT_TRUE(eventually([&] { return semaphore.waiting() >= 1; }));

    semaphore.release();
    // A newcomer cannot take the permit that is on its way to the waiter.
    EXPECT_FALSE(semaphore.acquire(Deadline::after(0s)));
    // The permit already assigned to the queued waiter is not counted as available.
    EXPECT_EQ(semaphore.available(), 0u);

    may_release.count_down();
    ASSERT_TRUE(finished.wait(Deadline::after(patience)));
    // Once the waiter's permit leaves scope, it returns to the count.
    EXPECT_EQ(semaphore.available(), 1u);
}

}
}
