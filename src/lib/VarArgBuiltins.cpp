// The variable-argument group: va_start, va_arg and va_end on a script function's arguments.
#include "core/eval/ArgList.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "lib/GroupTables.h"
#include "lib/VaList.h"

namespace {

// The script function whose arguments are walked. A builtin is always called
// from one (":Global Initialization:" at the least), so null means a host
// called the builtin directly; there are no arguments to walk then.
InterpContext* CallerOrRaise(InterpContext* cx) {
    InterpContext* call = CallingScriptContext(cx);
    if (!call)
        RaiseText(cx, MessageText(ErrorNumber::NotInVaList));
    return call;
}

int64_t WholeArg(InterpContext* cx, uint32_t index, bool* ok) {
    Value* value = CheckedArg(cx, index, ArgCheck::Numeric);
    *ok = value != nullptr;
    return value ? ScalarAsInteger(value) : 0;
}

} // namespace

// va_start(list [, last]): without `last` the list starts at the first
// argument; with it, just after the argument that is that very variable.
int BuiltinVaStart(InterpContext* cx) {
    Value* list = Arg(cx, 0);
    InterpContext* call = list ? CallerOrRaise(cx) : nullptr;
    if (!call)
        return 0;
    uint32_t index = 0;
    if (ArgCount(cx) == 2) {
        Value* last = Arg(cx, 1);
        do {
            if (index >= call->argCount) {
                RaiseText(cx, MessageText(ErrorNumber::NotInVaList));
                return 0;
            }
        } while (ArgumentAt(call->args, index++) != last);
    }
    if (StartVaList(cx, list, call, index))
        ReturnInt(cx, static_cast<int32_t>(call->argCount - index));
    return 0;
}

// va_arg tells its forms apart by the argument count and by the shape of
// the first argument: nothing gives the count of the caller's arguments; a
// va_list alone gives its next argument and moves on; a number alone gives
// that argument of the caller; a va_list and an offset look ahead without
// moving. Every argument comes back as a reference, so it can be assigned.
int BuiltinVaArg(InterpContext* cx) {
    uint32_t count = ArgCount(cx);
    Value* first = count > 0 ? Arg(cx, 0) : nullptr;
    VaCursor cursor;
    bool ok = true;
    int64_t offset = 0;
    if (count == 0 || (count == 1 && !HasVaListShape(first))) {
        cursor.call = CallerOrRaise(cx);
        if (!cursor.call)
            return 0;
        if (count == 0) {
            ReturnInt(cx, static_cast<int32_t>(cursor.call->argCount));
            return 0;
        }
        offset = WholeArg(cx, 0, &ok);
    } else {
        if (!ReadVaList(cx, first, &cursor))
            return 0;
        if (count == 2)
            offset = WholeArg(cx, 1, &ok);
    }
    Value* argument = ok ? VaArgument(cx, cursor, offset) : nullptr;
    if (!argument)
        return 0;
    if (count == 1 && HasVaListShape(first))
        MoveVaList(first, cursor.index + 1);
    ReturnValue(cx, argument, ResultKind::Reference);
    return 0;
}

int BuiltinVaEnd(InterpContext* cx) {
    Value* list = Arg(cx, 0);
    VaCursor cursor;
    if (!list || !ReadVaList(cx, list, &cursor))
        return 0;
    ForgetVaList(list);
    Undefine(list);
    return 0;
}

extern const BuiltinEntry VarArgBuiltins[] = {
    {"va_start", BuiltinVaStart, 1, 2},
    {"va_arg", BuiltinVaArg, 0, 2},
    {"va_end", BuiltinVaEnd, 1, 1},
    {nullptr, nullptr, 0, 0},
};
