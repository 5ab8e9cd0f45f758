// Windows: MEM_RESERVE once, MEM_COMMIT as the structure grows. An aligned
// start is found by reserving more, letting go and reserving the aligned
// part; another thread may take it meanwhile, hence the retries.
#include "platform/AddressSpace.h"

#include <windows.h>

#include <cstdint>

void* ReserveAddressSpace(size_t bytes, size_t alignment) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        size_t span = bytes + alignment;
        if (span < bytes)
            return nullptr;
        void* probe = VirtualAlloc(nullptr, span, MEM_RESERVE, PAGE_NOACCESS);
        if (!probe)
            return nullptr;
        uintptr_t start = reinterpret_cast<uintptr_t>(probe);
        uintptr_t aligned = (start + alignment - 1) & ~(uintptr_t(alignment) - 1);
        VirtualFree(probe, 0, MEM_RELEASE);
        void* at = VirtualAlloc(reinterpret_cast<void*>(aligned), bytes, MEM_RESERVE, PAGE_NOACCESS);
        if (at)
            return at;
    }
    return nullptr;
}

bool CommitAddressSpace(void* at, size_t bytes) {
    return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}
