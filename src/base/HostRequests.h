// The two process-wide requests that stop a script: a break (Ctrl+C,
// Ctrl+Break, the Break command, abort) ends the running script as exit(0)
// would at the statement loop's next check; a quit (the console or window
// closed, log-off, shut-down, abort) unwinds every nested run and the shell.
//
// They are set from signal handlers and from the thread on which Windows runs
// console control handlers, so they are lock-free atomics and the setters do
// nothing else; the interpreter thread reads and clears them.
#pragma once

#include <atomic>
#include <cstdint>

namespace requests_detail {
// Constant-initialised, so both are clear before any static initialiser runs.
extern std::atomic<bool> breakRequest;
extern std::atomic<bool> quitRequest;
extern std::atomic<uint64_t> breaksTaken;
} // namespace requests_detail

// Sets the break request.
void RequestBreak();
// Sets the quit request together with the break request, as every source of
// a quit also interrupts what is running.
void RequestQuit();

bool BreakRequested();
bool QuitRequested();

// Clears the break request and tells whether it was set: the way each
// consumer that acts on a break takes it. Inline and read before it is
// exchanged: the check runs before every statement, and an exchange is a
// locked bus cycle even when nothing is pending.
inline bool TakeBreakRequest() {
    if (!requests_detail::breakRequest.load(std::memory_order_relaxed) ||
        !requests_detail::breakRequest.exchange(false))
        return false;
    requests_detail::breaksTaken.fetch_add(1, std::memory_order_relaxed);
    return true;
}
// How many breaks have been taken so far: a caller that runs script code
// sees whether a break ended it (the exit functions stop at one).
uint64_t BreaksTaken();
void ClearBreakRequest();
// A quit is never withdrawn while the program runs; the console host's start-
// up and the tests clear it.
void ClearQuitRequest();
