#pragma once
// How the C library's allocator treats large blocks, set once at start-up.

namespace tarvelo {

// Blocks of up to 4 MiB (a large listing's reply, its answer text and the buffers in
// between) come from the heap and are reused, and up to 8 MiB freed at a heap's top
// stay mapped until the worker pool goes idle after work (`give_back_free_memory`).
// Left alone, glibc maps each such block afresh and returns it on free,
// so every large reply paid its size again in page faults. Larger blocks stay mapped
// on their own: a reply growing towards its bound then grows in place (mremap)
// instead of copying itself from a heap block, so a refused reply costs no more than
// its bound.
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
