#include "core/eval/StackCheck.h"

#include "platform/StackBounds.h"

#include <cstddef>

namespace {

// A statement is refused when less than this much machine stack is left.
constexpr size_t StackNeededPerStatement = 2500;
// What the evaluator itself may use between two checks (the frames of a call
// on its way to the callee's first statement, a sanitizer's larger frames)
// comes on top.
constexpr size_t StackReserve = 256 * 1024;

} // namespace

uintptr_t MeasureStackFloor(uintptr_t here) {
    // (The measurement is taken a frame deeper than the check, which only
    // makes the limit a few bytes stricter.)
    size_t remaining = RemainingStack();
    uintptr_t lowest = here > remaining ? here - remaining : 0;
    StackFloor() = lowest + StackNeededPerStatement + StackReserve;
    return StackFloor();
}
