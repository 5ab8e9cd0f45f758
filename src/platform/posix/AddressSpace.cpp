// Linux: a PROT_NONE mapping, trimmed to its aligned part and opened range
// by range with mprotect.
#include "platform/AddressSpace.h"

#include <sys/mman.h>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define ORVAN_ADDRESS_SPACE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVAN_ADDRESS_SPACE_LSAN 1
#endif
#endif

#ifdef ORVAN_ADDRESS_SPACE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

void* ReserveAddressSpace(size_t bytes, size_t alignment) {
    size_t span = bytes + alignment;
    if (span < bytes)
        return nullptr;
    void* mapped = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = (start + alignment - 1) & ~(uintptr_t(alignment) - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    uintptr_t end = start + span;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    return reinterpret_cast<void*>(aligned);
}

bool CommitAddressSpace(void* at, size_t bytes) {
    if (mprotect(at, bytes, PROT_READ | PROT_WRITE) != 0)
        return false;
#ifdef ORVAN_ADDRESS_SPACE_LSAN
    __lsan_register_root_region(at, bytes);
#endif
    return true;
}
