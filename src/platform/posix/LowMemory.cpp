// Linux: script-visible blocks below 4 GiB.
//
// Blocks up to 1 MiB are carved from 16 MiB arenas mapped with MAP_32BIT and
// recycled through one free list per power-of-two size class; bigger blocks
// get a MAP_32BIT mapping of their own, also a power of two so that an array
// growing one element at a time rarely moves. Arenas are never returned:
// MAP_NORESERVE keeps untouched pages free, and the process is short-lived.
//
// Every block starts with a 16-byte header saying where it came from, so
// that a block from the C heap (the fallback when no low memory is left)
// is told apart when it is freed.
//
// Under AddressSanitizer the blocks are still ours (scripts must see low
// addresses there too), so the sanitizer is told about them by hand: the
// slack after the requested bytes and freed blocks are poisoned, freed
// blocks wait in a quarantine before reuse, and arenas are registered as
// regions that the leak checker scans for pointers.
#include "platform/LowMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ORVAN_LOW_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVAN_LOW_MEMORY_ASAN 1
#endif
#endif

#ifdef ORVAN_LOW_MEMORY_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

enum Origin : uint32_t {
    FromArena = 0x4F524131, // values unlikely to be found by a stray free
    FromMapping = 0x4F524D32,
    FromHeap = 0x4F524833,
};

struct alignas(16) Header {
    uint32_t origin;
    uint32_t sizeClass; // arena and mapping blocks span 1 << sizeClass bytes
    union {
        size_t bytes;     // a block in use: what was asked for
        Header* nextFree; // a free arena block: the rest of its list
    };
};
static_assert(sizeof(Header) == 16);

constexpr unsigned MinClass = 5;      // 32 bytes, header included
constexpr unsigned ArenaClasses = 20; // up to 1 MiB from arenas
constexpr size_t ArenaBytes = size_t(16) << 20;
constexpr size_t QuarantineSlots = 1024;

struct Allocator {
    Header* freeLists[ArenaClasses + 1] = {};
    char* arenaNext = nullptr;
    char* arenaEnd = nullptr;
    bool exact = true;
    long live = 0;
#ifdef ORVAN_LOW_MEMORY_ASAN
    Header* quarantine[QuarantineSlots] = {};
    size_t quarantineNext = 0;
#endif
};

// Never destroyed: blocks may be freed by destructors of other statics.
Allocator& State() {
    static Allocator* state = new Allocator;
    return *state;
}

void Poison(void* at, size_t bytes) {
#ifdef ORVAN_LOW_MEMORY_ASAN
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    static_cast<void>(at);
    static_cast<void>(bytes);
#endif
}

void Unpoison(void* at, size_t bytes) {
#ifdef ORVAN_LOW_MEMORY_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    static_cast<void>(at);
    static_cast<void>(bytes);
#endif
}

void ScanForPointers(void* at, size_t bytes, bool scan) {
#ifdef ORVAN_LOW_MEMORY_ASAN
    if (scan)
        __lsan_register_root_region(at, bytes);
    else
        __lsan_unregister_root_region(at, bytes);
#else
    static_cast<void>(at);
    static_cast<void>(bytes);
    static_cast<void>(scan);
#endif
}

unsigned ClassFor(size_t total) {
    unsigned sizeClass = MinClass;
    while ((size_t(1) << sizeClass) < total)
        ++sizeClass;
    return sizeClass;
}

void* MapLowOnce(size_t bytes) {
#ifdef MAP_32BIT
    void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT, -1, 0);
    return at == MAP_FAILED ? nullptr : at;
#else
    // Without the flag only a 32-bit system can promise low addresses.
    if (sizeof(void*) > 4)
        return nullptr;
    void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return at == MAP_FAILED ? nullptr : at;
#endif
}

// A new mapping may reuse addresses of one unmapped before, whose shadow
// still says poisoned.
void* MapLow(size_t bytes) {
    void* at = MapLowOnce(bytes);
    if (at)
        Unpoison(at, bytes);
    return at;
}

void PushFree(Allocator& state, Header* block) {
    block->nextFree = state.freeLists[block->sizeClass];
    state.freeLists[block->sizeClass] = block;
}

// Whatever is left of the old arena goes to the free lists rather than to
// waste.
void KeepArenaRest(Allocator& state) {
    for (unsigned sizeClass = ArenaClasses; sizeClass >= MinClass; --sizeClass) {
        size_t size = size_t(1) << sizeClass;
        while (size_t(state.arenaEnd - state.arenaNext) >= size) {
            auto* block = reinterpret_cast<Header*>(state.arenaNext);
            block->origin = FromArena;
            block->sizeClass = sizeClass;
            PushFree(state, block);
            state.arenaNext += size;
        }
    }
}

Header* FromArenas(Allocator& state, unsigned sizeClass) {
    if (Header* block = state.freeLists[sizeClass]) {
        state.freeLists[sizeClass] = block->nextFree;
        return block;
    }
    size_t size = size_t(1) << sizeClass;
    if (size_t(state.arenaEnd - state.arenaNext) < size) {
        auto* arena = static_cast<char*>(MapLow(ArenaBytes));
        if (!arena)
            return nullptr;
        ScanForPointers(arena, ArenaBytes, true);
        KeepArenaRest(state);
        state.arenaNext = arena;
        state.arenaEnd = arena + ArenaBytes;
    }
    auto* block = reinterpret_cast<Header*>(state.arenaNext);
    state.arenaNext += size;
    block->origin = FromArena;
    block->sizeClass = sizeClass;
    return block;
}

Header* FromOwnMapping(unsigned sizeClass) {
    size_t size = size_t(1) << sizeClass;
    auto* block = static_cast<Header*>(MapLow(size));
    if (!block)
        return nullptr;
    ScanForPointers(block, size, true);
    block->origin = FromMapping;
    block->sizeClass = sizeClass;
    return block;
}

size_t Capacity(const Header* block) {
    return block->origin == FromHeap ? block->bytes
                                     : (size_t(1) << block->sizeClass) - sizeof(Header);
}

// Marks the requested bytes usable and the rest of the block not.
void Fit(Header* block, size_t bytes, size_t capacity) {
    block->bytes = bytes;
    Unpoison(block + 1, bytes);
    Poison(reinterpret_cast<char*>(block + 1) + bytes, capacity - bytes);
}

void Recycle(Allocator& state, Header* block) {
#ifdef ORVAN_LOW_MEMORY_ASAN
    // Zeros, so that stale pointers in a freed block hide no leak.
    Unpoison(block + 1, Capacity(block));
    std::memset(block + 1, 0, Capacity(block));
    Poison(block + 1, Capacity(block));
    Header* oldest = state.quarantine[state.quarantineNext];
    state.quarantine[state.quarantineNext] = block;
    state.quarantineNext = (state.quarantineNext + 1) % QuarantineSlots;
    if (oldest)
        PushFree(state, oldest);
#else
    PushFree(state, block);
#endif
}

} // namespace

void* AllocateLowMemory(size_t bytes) {
    if (bytes > (SIZE_MAX >> 2))
        return nullptr;
    Allocator& state = State();
    unsigned sizeClass = ClassFor(bytes + sizeof(Header));
    Header* block =
        sizeClass <= ArenaClasses ? FromArenas(state, sizeClass) : FromOwnMapping(sizeClass);
    if (!block) {
        block = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
        if (!block)
            return nullptr;
        block->origin = FromHeap;
        block->sizeClass = 0;
        block->bytes = bytes;
        state.exact = state.exact && reinterpret_cast<uintptr_t>(block) + sizeof(Header) + bytes <=
                                         uintptr_t(UINT32_MAX);
    }
    ++state.live;
    Fit(block, bytes, Capacity(block));
    return block + 1;
}

void* ReallocateLowMemory(void* storage, size_t bytes) {
    if (!storage)
        return AllocateLowMemory(bytes);
    Header* block = static_cast<Header*>(storage) - 1;
    if (block->origin != FromHeap && bytes <= Capacity(block)) {
        Fit(block, bytes, Capacity(block));
        return storage;
    }
    void* moved = AllocateLowMemory(bytes);
    if (!moved)
        return nullptr;
    std::memcpy(moved, storage, bytes < block->bytes ? bytes : block->bytes);
    FreeLowMemory(storage);
    return moved;
}

void FreeLowMemory(void* storage) {
    if (!storage)
        return;
    Allocator& state = State();
    Header* block = static_cast<Header*>(storage) - 1;
    --state.live;
    switch (block->origin) {
    case FromArena: Recycle(state, block); break;
    case FromMapping: {
        size_t size = size_t(1) << block->sizeClass;
        ScanForPointers(block, size, false);
        Unpoison(block, size);
        munmap(block, size);
        break;
    }
    case FromHeap: std::free(block); break;
    default:
        // A pointer this allocator never handed out: leave it alone.
        ++state.live;
        break;
    }
}

bool LowMemoryIsExact() { return State().exact; }

long LiveLowMemoryBlocks() { return State().live; }
