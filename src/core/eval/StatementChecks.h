// The checks made before every statement that runs, shared by the general
// walk and the flow form.
#pragma once

#include "base/HostRequests.h"
#include "base/Messages.h"
#include "core/eval/Errors.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "core/eval/StackCheck.h"

// False when the statement is not to run (the error or the exit is set).
// The stack does not move between two statements run in the same frame, so
// a statement that follows another in one frame takes them without the
// stack check (`checkStack` clear): the answer would be the same.
[[gnu::always_inline]] inline bool StatementChecks(InterpContext* cx, bool checkStack = true) {
    if (checkStack && StackTooLow()) {
        RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
        return false;
    }
    // A window host dispatches one waiting message here; then a pending break
    // request ends the run as exit(0) would.
    if (cx->screen->PollsEachStatement())
        PollHost(cx);
    if (TakeBreakRequest()) {
        RequestExit(cx, 0);
        return false;
    }
    return true;
}
