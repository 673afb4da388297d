#pragma once
// How the C library's allocator treats large blocks, set once at start-up.

namespace tarvelo {

// Blocks of up to 4 MiB (a large listing's reply, its answer text and the buffers in
// between) come from the heap and are reused, and up to 8 MiB freed at a heap's top
// stay mapped. Left alone, glibc maps each such block afresh and returns it on free,
// so every large reply paid its size again in page faults: more than the time its
// JSON takes.
void keep_large_blocks_for_reuse();

}
