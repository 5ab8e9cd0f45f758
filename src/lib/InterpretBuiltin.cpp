// Interpret: running more Vok code from a script.
#include "core/api/Builtin.h"
#include "core/eval/Value.h"
#include "core/run/Interpret.h"
#include "lib/ProgramControl.h"

int BuiltinInterpret(InterpContext* cx) {
    Value* text = CheckedArg(cx, 0, ArgCheck::String);
    if (!text)
        return 0;
    int flags = 0;
    if (ArgCount(cx) == 2) {
        Value* given = CheckedArg(cx, 1, ArgCheck::Whole);
        if (!given)
            return 0;
        flags = ScalarAsInteger(given);
    }
    if (!(flags & (INTERP_FILE | INTERP_TEXT)))
        flags |= INTERP_FILE | INTERP_TEXT;
    bool runMain = !(flags & INTERP_LOAD);
    flags &= ~INTERP_LOAD;
    // The run goes under this call, which shares every table of the calling
    // run, so that a quit request it passes on travels back like any outcome
    // of a call. It sees the calling function's locals unless told not to.
    InterpContext* caller = (flags & INTERP_NOINHERIT_LOCAL) ? nullptr : cx->parent;
    int exitCode = 0;
    bool ok = InterpretSource(cx, static_cast<const char*>(ElementAddress(text, 0)), runMain, flags,
                              caller, &exitCode);
    ReturnInt(cx, ok ? exitCode : -1);
    return 0;
}
