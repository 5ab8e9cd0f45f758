// The machine-stack limit of the evaluator: a statement, and each level of a
// nested expression, is refused with 8000 when the stack is nearly used up,
// so that deep recursion of scripts, or deep nesting inside one statement,
// is an ordinary error rather than a crash.
#pragma once

#include <cstdint>

// The lowest address at which this thread may still go deeper, learnt from
// the first measurement: the stack does not move, so later checks are one
// comparison.
inline uintptr_t& StackFloor() {
    static thread_local uintptr_t floor = 0;
    return floor;
}

// Measures the thread's stack and sets StackFloor.
uintptr_t MeasureStackFloor(uintptr_t here);

inline bool StackTooLow() {
    char marker;
    uintptr_t here = reinterpret_cast<uintptr_t>(&marker);
    uintptr_t floor = StackFloor();
    if (!floor) [[unlikely]]
        floor = MeasureStackFloor(here);
    return here < floor;
}
