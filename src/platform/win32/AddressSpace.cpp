// Windows: MEM_RESERVE at the address asked for, MEM_COMMIT as the
// structure grows.
#include "platform/AddressSpace.h"

#include <windows.h>

void* ReserveAddressSpaceAt(uintptr_t at, size_t bytes) {
    void* wanted = reinterpret_cast<void*>(at);
    void* reserved = VirtualAlloc(wanted, bytes, MEM_RESERVE, PAGE_NOACCESS);
    if (reserved && reserved != wanted) {
        VirtualFree(reserved, 0, MEM_RELEASE);
        return nullptr;
    }
    return reserved;
}

bool CommitAddressSpace(void* at, size_t bytes) {
    return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}
