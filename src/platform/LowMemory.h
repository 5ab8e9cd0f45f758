// Memory for script-visible storage (array elements and the records that
// hold scalars), placed where a 32-bit integer can name it: scripts see
// these addresses through pointer, peek, poke and dynamic calls.
//
// 32-bit Windows: every address fits, so this is the C heap. 64-bit Linux:
// blocks come from regions mapped with MAP_32BIT (the lowest 2 GiB), in
// power-of-two size classes. When the system has no such memory left the
// blocks come from the C heap instead, and LowMemoryIsExact turns false:
// addresses of those blocks no longer fit in 32 bits.
#pragma once

#include <cstddef>

// A block of at least [bytes] bytes aligned for any scalar; null only when
// no memory at all is left.
void* AllocateLowMemory(size_t bytes);
// Grows or shrinks a block (null: a new one), keeping the first
// min(old, new) bytes; null when no memory is left, the old block still
// valid then.
void* ReallocateLowMemory(void* block, size_t bytes);
// Releases a block from the two functions above; null is ignored.
void FreeLowMemory(void* block);

// Whether every block handed out so far has an address below 4 GiB.
bool LowMemoryIsExact();
// Blocks handed out and not yet freed, for leak checks.
long LiveLowMemoryBlocks();
