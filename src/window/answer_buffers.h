#pragma once
// The shared blocks that carry large answers from the app to the page's web process.
//
// An answer is written into a block the web process has mapped, and only a short
// message naming the block crosses WebKit's channel; the page copies the text out and
// the block is free again. A block is reused while it is free, so a stream of large
// answers touches the same pages every time instead of fresh ones. One block is busy
// per answer in flight; a handful stay mapped between answers, large ones go.

#include "platform/shared_memory.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvelo {

class AnswerBuffers {
public:
    struct Limits {
        std::size_t smallest { std::size_t(1) << 20 }; // a block is at least this large
        std::size_t kept_size { std::size_t(8) << 20 }; // a larger block goes once free
        std::size_t kept_idle { 2 };                    // free blocks kept mapped
        std::size_t most { 8 };                         // blocks at once, busy or free
    };

    // A busy block. `descriptor` is set when the web process does not have the block
    // yet and must be handed it (duplicate it) before the block is named to it.
    struct Lease {
        std::uint32_t id;
        std::span<std::byte> bytes;
        std::optional<int> descriptor;
    };

    AnswerBuffers() = default;
    explicit AnswerBuffers(Limits limits)
        : m_limits(limits)
    {
    }

    // A block of at least `size` bytes, or none while `most` blocks are busy (or the
    // memory cannot be made): the answer then travels the ordinary way.
    std::optional<Lease> lease(std::size_t size);
    void release(std::uint32_t id);

    // The web process was replaced: it has none of the blocks.
    void forget_peer();

    // Blocks the web process was handed and that are gone since the last call: tell
    // it to unmap them.
    std::vector<std::uint32_t> take_dropped();

    std::size_t count() const { return m_blocks.size(); }

private:
    struct Block {
        std::uint32_t id;
        SharedMemory memory;
        bool busy { false };
        bool peer_has { false };
    };

    void drop(std::size_t index);

    Limits m_limits;
    std::vector<Block> m_blocks;
    std::vector<std::uint32_t> m_dropped;
    std::uint32_t m_next_id { 1 };
};

}
