#include "eval/ElementStorage.h"

#include "eval/Memory.h"

// NOTE: plain heap memory for now. The old sizes are passed along so that an
// allocator of its own (memory below 4 GiB on 64-bit systems) can replace
// these three functions without touching their callers.

void* AllocateElements(size_t bytes) { return AllocateOrDie(bytes); }

void* ReallocateElements(void* storage, size_t, size_t newBytes) {
    return ReallocateOrDie(storage, newBytes);
}

void FreeElements(void* storage) { FreeMemory(storage); }
