#include "driver/HostRequests.h"

#include <atomic>

namespace {
// Constant-initialised, so both are clear before any static initialiser runs.
std::atomic<bool> breakRequest{false};
std::atomic<bool> quitRequest{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");
} // namespace

void RequestBreak() { breakRequest.store(true); }

void RequestQuit() {
    quitRequest.store(true);
    breakRequest.store(true);
}

bool BreakRequested() { return breakRequest.load(); }
bool QuitRequested() { return quitRequest.load(); }
// Read before it is exchanged: the check runs before every statement, and an
// exchange is a locked bus cycle even when nothing is pending.
bool TakeBreakRequest() {
    return breakRequest.load(std::memory_order_relaxed) && breakRequest.exchange(false);
}
void ClearBreakRequest() { breakRequest.store(false); }
void ClearQuitRequest() { quitRequest.store(false); }
