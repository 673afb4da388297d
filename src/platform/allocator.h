#pragma once
// How the C library's allocator treats large blocks, set once at start-up.

namespace tarvelo {

// Blocks of up to 32 MiB (a large listing's reply, its answer text and the buffers in
// between, up to some 80,000 entries) come from the heap and are reused, and up to
// 64 MiB freed at a heap's top stay mapped until the worker pool goes idle after work
// (`give_back_free_memory`). Left alone, glibc maps each such block afresh and unmaps
// it on free, so every large reply paid its size again in page faults and unmapping:
// more than the time its JSON takes, and growing faster than the reply.
void keep_large_blocks_for_reuse();

// At most two heaps ("arenas") for the whole process, set before its threads start.
// By default glibc gives threads up to eight heaps per core, and each keeps what its
// threads freed, scattered in pieces it cannot give back: hours of calls from the
// pool's many threads grew the host from 15 to more than 100 MiB resident this way,
// against 20-25 MiB with two heaps, which the threads share at little cost.
void bound_heap_arenas();

// Gives the free pages of every heap back to the system (malloc_trim). It walks the
// heaps, so it is called after a burst of work (the pool going idle, a connection's
// end), never on a timer.
void give_back_free_memory();

}
