#include "platform/countdown.h"
#include "platform/deadline.h"
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;

TEST(Deadline, PassedAndNeverDeadlines)
{
    auto const passed = Deadline::after(0s);
    EXPECT_TRUE(passed.has_passed());
    EXPECT_EQ(passed.remaining(), Deadline::Clock::duration::zero());

    auto const never = Deadline::never();
    EXPECT_TRUE(never.is_never());
    EXPECT_FALSE(never.has_passed());
    EXPECT_EQ(never.remaining(), Deadline::Clock::duration::max());

    auto const later = Deadline::after(1h);
    EXPECT_FALSE(later.has_passed());
    EXPECT_GT(later.remaining(), 59min);
}

TEST(Deadline, AWaitWithoutDeadlineEndsOnItsCondition)
{
    // The largest time point must not be handed to the timed wait, where it would
    // overflow into an instant time-out.
    Countdown ready(1);
    WorkerPool::shared().spawn([&] { ready.count_down(); });
    EXPECT_TRUE(ready.wait(Deadline::never()));
    EXPECT_FALSE(Countdown(1).wait(Deadline::after(1ms)));
}

}
}
