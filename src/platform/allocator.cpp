/*
 * Tunes glibc malloc through mallopt and gives free heap pages back with malloc_trim(0).
 */
#include "platform/allocator.h"

#include <malloc.h>

namespace tarvelo {

void keep_large_blocks_for_reuse()
{
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
}

void bound_heap_arenas() { mallopt(M_ARENA_MAX, 2); }

void give_back_free_memory() { ::malloc_trim(0); }

}
