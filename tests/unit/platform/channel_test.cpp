#include "platform/channel.h"
#include "platform/countdown.h"
#include "platform/worker_pool.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace tarvelo {
namespace {

using namespace std::chrono_literals;

TEST(Channel, ValuesArriveInOrderThroughASmallBuffer)
{
    Channel<int> channel(2);
    constexpr int value_count = 500;
    WorkerPool::shared().spawn([channel] {
        for (int i = 0; i < value_count; ++i)
            channel.send(i);
        channel.close();
    });
    for (int i = 0; i < value_count; ++i) {
        auto received = channel.receive(Deadline::after(patience));
        ASSERT_TRUE(received.has_value()) << "value " << i;
        EXPECT_EQ(*received, i);
    }
    auto end = channel.receive(Deadline::after(patience));
    ASSERT_FALSE(end.has_value());
    EXPECT_EQ(end.error(), ReceiveFailure::Closed);
}

TEST(Channel, SendWaitsForRoom)
{
    Channel<std::string> channel(1);
    ASSERT_TRUE(channel.send("first"));
    Countdown second_sent(1);
    WorkerPool::shared().spawn([channel, &second_sent] {
        channel.send("second");
        second_sent.count_down();
    });
    EXPECT_FALSE(second_sent.wait(Deadline::after(50ms)));
    EXPECT_EQ(channel.receive(Deadline::after(patience)).value(), "first");
    EXPECT_TRUE(second_sent.wait(Deadline::after(patience)));
    EXPECT_EQ(channel.receive(Deadline::after(patience)).value(), "second");
}

TEST(Channel, ReceiveGivesUpAtItsDeadline)
{
    Channel<int> channel(1);
    auto received = channel.receive(Deadline::after(10ms));
    ASSERT_FALSE(received.has_value());
    EXPECT_EQ(received.error(), ReceiveFailure::TimedOut);
}

TEST(Channel, CloseWakesBlockedSendersAndKeepsSentValues)
{
    Channel<int> channel(1);
    ASSERT_TRUE(channel.send(1));
    std::optional<bool> blocked_send;
    Countdown sender_done(1);
    WorkerPool::shared().spawn([channel, &blocked_send, &sender_done] {
        blocked_send = channel.send(2);
        sender_done.count_down();
    });
    channel.close();
    ASSERT_TRUE(sender_done.wait(Deadline::after(patience)));
    EXPECT_EQ(blocked_send, false);
    EXPECT_FALSE(channel.send(3));

    EXPECT_EQ(channel.receive().value(), 1);
    EXPECT_EQ(channel.receive().error(), ReceiveFailure::Closed);
}

TEST(Channel, ClosesWhenTheLastRegisteredSenderEnds)
{
    Channel<int> channel(4);
    {
        auto first = channel.sender();
        auto second = first;
        auto moved = std::move(second);
        EXPECT_TRUE(first.send(1));
        EXPECT_TRUE(moved.send(2));
        EXPECT_FALSE(channel.is_closed());
    }
    EXPECT_TRUE(channel.is_closed());
    EXPECT_EQ(channel.receive().value(), 1);
    EXPECT_EQ(channel.receive().value(), 2);
    EXPECT_EQ(channel.receive().error(), ReceiveFailure::Closed);
}

TEST(Channel, ASenderMayOutliveTheReceiver)
{
    Countdown sent(1);
    std::optional<bool> late_send;
    Countdown go(1);
    {
        Channel<int> channel(1);
        WorkerPool::shared().spawn([sender = channel.sender(), &go, &late_send, &sent] {
            go.wait();
            late_send = sender.send(7);
            sent.count_down();
        });
        channel.close();
    }
    go.count_down();
    ASSERT_TRUE(sent.wait(Deadline::after(patience)));
    EXPECT_EQ(late_send, false);
}

}
}
