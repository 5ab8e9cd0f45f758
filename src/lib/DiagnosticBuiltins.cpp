// The diagnostics group: assert and the errno behind the errno definition.
#include "core/eval/Errors.h"
#include "lib/GroupTables.h"

#include <cerrno>

// assert(condition): a false condition ends the run with 5107 and the
// position of the assert.
int BuiltinAssert(InterpContext* cx) {
    bool truth = false;
    if (ArgTruth(cx, 0, &truth) && !truth)
        RaiseText(cx, MessageText(ErrorNumber::AssertionFailed));
    return 0;
}

// errno is defined as "__errno()", which is why it can be read but never
// assigned.
int BuiltinErrno(InterpContext* cx) {
    ReturnInt(cx, errno);
    return 0;
}

extern const BuiltinEntry DiagnosticBuiltins[] = {
    {"assert", BuiltinAssert, 1, 1},
    {"__errno", BuiltinErrno, 0, 0},
    {nullptr, nullptr, 0, 0},
};
