/*
 * Tests AnswerBuffers, a pool of memory blocks leased one per answer in flight and released when
 * the answer is done. A lease gives an id and the block's bytes, plus a descriptor only when the
 * web process has not yet been handed that block. When every allowed block is busy, lease returns
 * nothing. A released block stays idle for reuse only within kept_size and the kept_idle count;
 * otherwise it is dropped and its id is queued for take_dropped so the web process can unmap it.
 * forget_peer starts over for a new process.
 */
#include "window/answer_buffers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarvelo {
namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;

TEST(AnswerBuffers, AFreeBlockIsReusedWithoutHandingItOverAgain)
{
    AnswerBuffers buffers;
    // Block sizes round up: a 770,000-byte answer gets a 1 MiB block with the default options.
    auto first = buffers.lease(770'000);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->descriptor);
    EXPECT_EQ(first->bytes.size(), MiB);
    std::memcpy(first->bytes.data(), "kept", 4);
    buffers.release(first->id);

    auto second = buffers.lease(500'000);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, first->id);
    // On reuse no descriptor is given, because the web process already has this block. It comes
    // back with the same id and address.
    EXPECT_FALSE(second->descriptor);
    EXPECT_EQ(second->bytes.data(), first->bytes.data());
    EXPECT_EQ(buffers.count(), 1u);
    EXPECT_TRUE(buffers.take_dropped().empty());
}

TEST(AnswerBuffers, EachAnswerInFlightHasABlockOfItsOwnUpToTheLimit)
{
    // The option most = 3 caps the blocks in use at three.
    AnswerBuffers buffers({ .smallest = 4096, .kept_size = MiB, .kept_idle = 2, .most = 3 });
    auto a = buffers.lease(100);
    auto b = buffers.lease(100);
    auto c = buffers.lease(100);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a->id, b->id);
    EXPECT_NE(b->id, c->id);
    EXPECT_NE(a->bytes.data(), b->bytes.data());
    // All busy: the answer goes the ordinary way.
    EXPECT_FALSE(buffers.lease(100));

    buffers.release(b->id);
    auto d = buffers.lease(100);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->id, b->id);
}

TEST(AnswerBuffers, ABlockTooSmallIsGivenUpForALargerOneWhenNoRoomIsLeft)
{
    AnswerBuffers buffers({ .smallest = 4096, .kept_size = 64 * MiB, .kept_idle = 2, .most = 1 });
    auto small = buffers.lease(1000);
    ASSERT_TRUE(small);
    buffers.release(small->id);

    // With most = 1 and the only idle block too small, lease drops that block and makes a new 4
    // MiB one for the 3 MiB answer.
    auto large = buffers.lease(3 * MiB);
    ASSERT_TRUE(large);
    EXPECT_NE(large->id, small->id);
    EXPECT_TRUE(large->descriptor);
    EXPECT_EQ(large->bytes.size(), 4 * MiB);
    EXPECT_EQ(buffers.count(), 1u);
    // The web process had the small one: it must unmap it.
    EXPECT_EQ(buffers.take_dropped(), std::vector<std::uint32_t> { small->id });
    // take_dropped empties its list, so a second call returns nothing.
    EXPECT_TRUE(buffers.take_dropped().empty());
}

TEST(AnswerBuffers, LargeBlocksAndFreeBlocksBeyondTheKeptNumberGoOnceFree)
{
    // With kept_size 1 MiB and kept_idle 1, the 5 MiB block goes as soon as it is released. Block
    // a stays as the one kept idle block, and b, beyond that number, goes.
    AnswerBuffers buffers({ .smallest = 4096, .kept_size = MiB, .kept_idle = 1, .most = 8 });
    auto huge = buffers.lease(5 * MiB);
    auto a = buffers.lease(10);
    auto b = buffers.lease(10);
    ASSERT_TRUE(huge && a && b);

    buffers.release(huge->id);
    EXPECT_EQ(buffers.take_dropped(), std::vector<std::uint32_t> { huge->id });
    buffers.release(a->id);
    EXPECT_TRUE(buffers.take_dropped().empty());
    buffers.release(b->id);
    EXPECT_EQ(buffers.take_dropped(), std::vector<std::uint32_t> { b->id });
    EXPECT_EQ(buffers.count(), 1u);
}

TEST(AnswerBuffers, ANewWebProcessIsHandedEveryBlockAgain)
{
    AnswerBuffers buffers({ .smallest = 4096, .kept_size = MiB, .kept_idle = 0, .most = 8 });
    auto busy = buffers.lease(10);
    auto idle = buffers.lease(10);
    ASSERT_TRUE(busy && idle);
    buffers.release(idle->id); // not kept: the old process was to unmap it
    buffers.forget_peer();
    // The old process is gone, with its mappings: nothing to tell it.
    EXPECT_TRUE(buffers.take_dropped().empty());

    buffers.release(busy->id); // its answer went to the old process
    EXPECT_TRUE(buffers.take_dropped().empty());
    AnswerBuffers kept({ .smallest = 4096, .kept_size = MiB, .kept_idle = 2, .most = 8 });
    auto block = kept.lease(10);
    ASSERT_TRUE(block);
    kept.release(block->id);
    kept.forget_peer();
    auto again = kept.lease(10);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, block->id);
    // After forget_peer, the kept block comes back with a descriptor, because the new process has
    // never been handed it.
    EXPECT_TRUE(again->descriptor);
}

}
}
