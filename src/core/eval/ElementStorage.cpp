#include "core/eval/ElementStorage.h"

#include "base/Fatal.h"
#include "core/eval/Errors.h"
#include "platform/LowMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Script-visible storage lives where a 32-bit integer can address it (see
// platform/LowMemory.h), so that pointer, peek and poke agree with it.
//
// Most arrays are small: a new array has one slot, and a short string in a
// row of a string array is a dozen bytes. Such storage comes in chunks of
// ChunkBytes carved from slabs of low memory, recycled through a free list
// and without a header of their own, so that an eight-character string
// costs half of what a block of the smallest class does. Under
// AddressSanitizer every allocation stays a block of its own, so that an
// overrun is caught at the first byte past the request.

#if defined(__SANITIZE_ADDRESS__)
#define ORVAN_ELEMENTS_UNCHUNKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVAN_ELEMENTS_UNCHUNKED 1
#endif
#endif

namespace {

constexpr size_t ChunkBytes = 16; // a multiple of the alignment any scalar needs
// Just under a power of two, so that a slab with the allocator's header is
// one block of the largest class it carves from its arenas.
constexpr size_t SlabBytes = (size_t(1) << 20) - 16;

struct FreeChunk {
    FreeChunk* next;
};

struct ChunkPool {
    std::vector<uintptr_t> slabs; // start addresses, sorted
    FreeChunk* free = nullptr;
    unsigned char* next = nullptr; // the uncarved rest of the newest slab
    unsigned char* end = nullptr;

    void* Take() {
        if (FreeChunk* chunk = free) {
            free = chunk->next;
            return chunk;
        }
        if (next == end) {
            auto* slab = static_cast<unsigned char*>(AllocateLowMemory(SlabBytes));
            if (!slab)
                FatalError(ErrorNumber::OutOfMemory);
            auto at = reinterpret_cast<uintptr_t>(slab);
            slabs.insert(std::upper_bound(slabs.begin(), slabs.end(), at), at);
            next = slab;
            end = slab + SlabBytes / ChunkBytes * ChunkBytes;
        }
        void* chunk = next;
        next += ChunkBytes;
        return chunk;
    }

    void Give(void* storage) {
        auto* chunk = static_cast<FreeChunk*>(storage);
        chunk->next = free;
        free = chunk;
    }

    bool Owns(const void* storage) const {
        auto at = reinterpret_cast<uintptr_t>(storage);
        if (slabs.empty() || at < slabs.front() || at >= slabs.back() + SlabBytes)
            return false;
        if (at >= slabs.back())
            return true; // the highest slab
        auto after = std::upper_bound(slabs.begin(), slabs.end(), at);
        return after != slabs.begin() && at - *(after - 1) < SlabBytes;
    }
};

// Never destroyed: storage may be freed by destructors of other statics.
ChunkPool& Pool() {
    static ChunkPool* pool = new ChunkPool;
    return *pool;
}

#ifdef ORVAN_ELEMENTS_UNCHUNKED
constexpr bool Chunked = false;
#else
constexpr bool Chunked = true;
#endif

void* LowBlock(size_t bytes) {
    void* storage = AllocateLowMemory(bytes);
    if (!storage)
        FatalError(ErrorNumber::OutOfMemory);
    return storage;
}

} // namespace

void* AllocateElements(size_t bytes) {
    if (Chunked && bytes <= ChunkBytes)
        return Pool().Take();
    return LowBlock(bytes);
}

void* ReallocateElements(void* storage, size_t oldBytes, size_t newBytes) {
    if (Chunked && (!storage || Pool().Owns(storage))) {
        if (storage && newBytes <= ChunkBytes)
            return storage;
        void* grown = AllocateElements(newBytes);
        if (storage) {
            std::memcpy(grown, storage, std::min({oldBytes, newBytes, ChunkBytes}));
            Pool().Give(storage);
        }
        return grown;
    }
    void* grown = ReallocateLowMemory(storage, newBytes);
    if (!grown)
        FatalError(ErrorNumber::OutOfMemory);
    return grown;
}

void FreeElements(void* storage) {
    if (!storage)
        return;
    if (Chunked && Pool().Owns(storage)) {
        Pool().Give(storage);
        return;
    }
    FreeLowMemory(storage);
}
