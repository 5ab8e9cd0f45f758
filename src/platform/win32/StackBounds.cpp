#include "platform/StackBounds.h"

#include <windows.h>

#include <cstdint>

namespace {

// The system keeps guard pages at the bottom of the reserved region and
// raises a stack overflow when they are reached; stay clear of them.
constexpr uintptr_t GuardAllowance = 64 * 1024;

// The interpreter runs on one thread; a cache tagged with its id avoids a
// VirtualQuery per statement without thread-local storage emulation.
DWORD cachedThread = 0;
uintptr_t lowestUsable = 0;

uintptr_t FindLowestUsable(const void* here) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(here, &region, sizeof region) == 0)
        return 0;
    return reinterpret_cast<uintptr_t>(region.AllocationBase) + GuardAllowance;
}

} // namespace

size_t RemainingStack() {
    char marker;
    uintptr_t here = reinterpret_cast<uintptr_t>(&marker);
    DWORD thread = GetCurrentThreadId();
    if (thread != cachedThread || !lowestUsable) {
        lowestUsable = FindLowestUsable(&marker);
        cachedThread = thread;
    }
    return here > lowestUsable ? here - lowestUsable : 0;
}
