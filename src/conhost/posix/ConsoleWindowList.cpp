// WindowList on Linux: a terminal program sees no windows, so every list
// is empty and the result is 0, after the same argument check as on
// Windows.
#include "conhost/ConsoleWindowList.h"

#include "core/api/Builtin.h"

int BuiltinWindowList(InterpContext* cx) {
    if (ArgCount(cx) == 1) {
        Value* argument = Arg(cx, 0);
        if (!argument)
            return 0;
        int32_t number;
        if (!IsNull(argument) && !IntegerArg(cx, 0, &number))
            return 0;
    }
    ReturnInt(cx, 0);
    return 0;
}
