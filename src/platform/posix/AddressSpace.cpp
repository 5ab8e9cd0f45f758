// Linux: a PROT_NONE mapping placed with MAP_FIXED_NOREPLACE and opened
// range by range with mprotect.
#include "platform/AddressSpace.h"

#include <sys/mman.h>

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

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

void* ReserveAddressSpaceAt(uintptr_t at, size_t bytes) {
    void* wanted = reinterpret_cast<void*>(at);
    void* mapped = mmap(wanted, bytes, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    // Kernels older than the flag take the address as a hint only.
    if (mapped != wanted) {
        munmap(mapped, bytes);
        return nullptr;
    }
    return mapped;
}

bool CommitAddressSpace(void* at, size_t bytes) {
    if (mprotect(at, bytes, PROT_READ | PROT_WRITE) != 0)
        return false;
#ifdef ORVAN_ADDRESS_SPACE_LSAN
    __lsan_register_root_region(at, bytes);
#endif
    return true;
}
