#include "core/eval/ElementStorage.h"

#include "base/Fatal.h"
#include "core/eval/Errors.h"
#include "platform/LowMemory.h"

// Script-visible storage lives where a 32-bit integer can address it (see
// platform/LowMemory.h), so that pointer, peek and poke agree with it.

void* AllocateElements(size_t bytes) {
    void* storage = AllocateLowMemory(bytes);
    if (!storage)
        FatalError(ErrorNumber::OutOfMemory);
    return storage;
}

void* ReallocateElements(void* storage, size_t, size_t newBytes) {
    void* grown = ReallocateLowMemory(storage, newBytes);
    if (!grown)
        FatalError(ErrorNumber::OutOfMemory);
    return grown;
}

void FreeElements(void* storage) { FreeLowMemory(storage); }
