/*
 * Pools shared-memory blocks for large answers. lease chooses the smallest free block that fits;
 * otherwise it creates a new block, first evicting one free block when the cap is reached. release
 * frees a block, then drops it when it is large or too many blocks are idle. drop queues the ids
 * the web process holds for take_dropped. peer_has makes each lease carry a descriptor only on a
 * block's first use with the current peer.
 */
#include "window/answer_buffers.h"

#include <algorithm>
#include <bit>

namespace tarvelo {

std::optional<AnswerBuffers::Lease> AnswerBuffers::lease(std::size_t size)
{
    // Only the first lending to the current peer returns a descriptor; later leases of the same
    // block name it by id alone.
    auto lent = [](Block& block) {
        block.busy = true;
        std::optional<int> descriptor;
        if (!block.peer_has)
            descriptor = block.memory.descriptor();
        block.peer_has = true;
        return Lease { block.id, block.memory.bytes(), descriptor };
    };

    // The smallest free block that fits.
    Block* best = nullptr;
    // Best fit: with free blocks of 1 MiB and 4 MiB, a request for 2 MiB gets the 4 MiB block.
    for (auto& block : m_blocks) {
        if (!block.busy && block.memory.size() >= size && (!best || block.memory.size() < best->memory.size()))
            best = &block;
    }
    if (best)
        return lent(*best);

    // The best-fit search failed, so every free block is too small. When every block is busy, none
    // can be dropped and the result is none.
    if (m_blocks.size() >= m_limits.most) {
        // Make room by giving up the smallest free block, which is too small.
        auto smallest = m_blocks.end();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            if (!it->busy && (smallest == m_blocks.end() || it->memory.size() < smallest->memory.size()))
                smallest = it;
        }
        if (smallest == m_blocks.end())
            return std::nullopt;
        drop(std::size_t(smallest - m_blocks.begin()));
    }

    // With the defaults, a 300 KiB answer gets 1 MiB and a 3 MiB answer gets bit_ceil, that is, 4
    // MiB.
    std::size_t const capacity = size > m_limits.smallest ? std::bit_ceil(size) : m_limits.smallest;
    auto memory = SharedMemory::create("tarvelo-answer", capacity);
    if (!memory)
        return std::nullopt;
    m_blocks.push_back(Block { m_next_id++, std::move(*memory) });
    return lent(m_blocks.back());
}

void AnswerBuffers::release(std::uint32_t id)
{
    // The id of a block that was already dropped finds nothing and is ignored.
    auto it = std::ranges::find(m_blocks, id, &Block::id);
    if (it == m_blocks.end())
        return;
    it->busy = false;
    // The idle count includes this block. With kept_idle 2, a third free block is dropped, and a
    // block over 8 MiB is dropped even when it is the only free one.
    auto const idle = std::ranges::count(m_blocks, false, &Block::busy);
    if (it->memory.size() > m_limits.kept_size || std::size_t(idle) > m_limits.kept_idle)
        drop(std::size_t(it - m_blocks.begin()));
}

void AnswerBuffers::forget_peer()
{
    for (auto& block : m_blocks)
        block.peer_has = false;
    // The new peer has none of the blocks mapped, so pending unmap notices no longer apply.
    m_dropped.clear();
}

std::vector<std::uint32_t> AnswerBuffers::take_dropped() { return std::exchange(m_dropped, {}); }

void AnswerBuffers::drop(std::size_t index)
{
    // Only blocks the peer was handed need an unmap message.
    if (m_blocks[index].peer_has)
        m_dropped.push_back(m_blocks[index].id);
    m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(index));
}

}
