/*
 * Holds the process-wide break and quit flags and the count of breaks taken, which the inline
 * TakeBreakRequest in the header raises.
 */
#include "base/HostRequests.h"

#include <atomic>

namespace requests_detail {
std::atomic<bool> breakRequest{false};
std::atomic<bool> quitRequest{false};
std::atomic<uint64_t> breaksTaken{0};
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");
} // namespace requests_detail

using requests_detail::breakRequest;
using requests_detail::quitRequest;

void RequestBreak() { breakRequest.store(true); }

void RequestQuit() {
    // Quit is stored first, so a thread that takes this break also sees the quit.
    quitRequest.store(true);
    breakRequest.store(true);
}

bool BreakRequested() { return breakRequest.load(); }
uint64_t BreaksTaken() { return requests_detail::breaksTaken.load(); }
bool QuitRequested() { return quitRequest.load(); }
void ClearBreakRequest() { breakRequest.store(false); }
void ClearQuitRequest() { quitRequest.store(false); }
