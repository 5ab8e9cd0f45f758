// 32-bit Windows: every address is a 32-bit integer already.
#include "platform/LowMemory.h"

#include <cstdlib>

namespace {
long live = 0;
}

void* AllocateLowMemory(size_t bytes) {
    // Asking for one byte instead of none keeps a null result meaning failure.
    void* block = std::malloc(bytes ? bytes : 1);
    if (block)
        ++live;
    return block;
}

void* ReallocateLowMemory(void* block, size_t bytes) {
    if (!block)
        return AllocateLowMemory(bytes);
    // The count stays as it is: one block replaces another, and on failure the old block remains
    // allocated.
    return std::realloc(block, bytes ? bytes : 1);
}

void FreeLowMemory(void* block) {
    if (!block)
        return;
    --live;
    std::free(block);
}

bool LowMemoryIsExact() { return sizeof(void*) == 4; }

long LiveLowMemoryBlocks() { return live; }
