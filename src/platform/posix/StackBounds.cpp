/*
 * Measures the stack left to the calling thread as the distance from a local variable down to the
 * lowest usable address. That address is looked up on first use and kept per thread, as each
 * thread has its own stack.
 */
#include "platform/StackBounds.h"

#include <pthread.h>

#include <cstdint>

namespace {

// A main thread without a stack limit reports an absurd size; assume the
// usual default then rather than trust it.
constexpr size_t LargestBelievableStack = size_t(1) << 30;
constexpr size_t AssumedStack = size_t(8) << 20;

thread_local uintptr_t lowestUsable = 0;

uintptr_t FindLowestUsable(uintptr_t here) {
    // Counted from the current position, not from the top of the stack, and held at 0 to avoid
    // wrapping below it.
    uintptr_t fallback = here > AssumedStack ? here - AssumedStack : 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return fallback;
    void* address = nullptr;
    size_t size = 0;
    size_t guard = 0;
    pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
    uintptr_t low = reinterpret_cast<uintptr_t>(address);
    // Bounds that do not contain the current position cannot be used either.
    if (!address || size > LargestBelievableStack || here <= low || here > low + size)
        return fallback;
    return low + guard;
}

} // namespace

size_t RemainingStack() {
    char marker;
    uintptr_t here = reinterpret_cast<uintptr_t>(&marker);
    if (!lowestUsable)
        lowestUsable = FindLowestUsable(here);
    return here > lowestUsable ? here - lowestUsable : 0;
}
