// Windows: VirtualQuery tells the state and protection of each region the
// range touches; only committed pages without PAGE_GUARD and with a readable
// (or writable) protection pass. WriteProcessMemory is not used for pokes
// because it would lift the protection of read-only pages.
#include "platform/MemoryProbe.h"

#include <windows.h>

#include <cstring>

namespace {

bool Readable(DWORD protect) {
    constexpr DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (protect & readable) != 0;
}

bool Writable(DWORD protect) {
    constexpr DWORD writable =
        PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return (protect & writable) != 0;
}

bool Covered(uintptr_t address, size_t count, bool (*allowed)(DWORD)) {
    if (count == 0)
        return true;
    uintptr_t last = address + (count - 1);
    if (last < address)
        return false;
    uintptr_t next = address;
    for (;;) {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(reinterpret_cast<const void*>(next), &region, sizeof region) == 0)
            return false;
        if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
            !allowed(region.Protect))
            return false;
        uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (end == 0 || end - 1 >= last)
            return true;
        next = end;
    }
}

} // namespace

bool IsReadableMemory(uintptr_t address, size_t count) { return Covered(address, count, Readable); }

bool IsWritableMemory(uintptr_t address, size_t count) { return Covered(address, count, Writable); }

bool ReadMemory(uintptr_t address, void* buffer, size_t count) {
    if (!IsReadableMemory(address, count))
        return false;
    if (count > 0)
        std::memcpy(buffer, reinterpret_cast<const void*>(address), count);
    return true;
}

bool WriteMemory(uintptr_t address, const void* bytes, size_t count) {
    if (!IsWritableMemory(address, count))
        return false;
    if (count > 0)
        std::memcpy(reinterpret_cast<void*>(address), bytes, count);
    return true;
}
