/*
 * Passes an optional parent handle to the platform's window listing and returns what it finds as a
 * script value; an omitted or null argument leaves the parent 0.
 */
#include "lib/WindowListBuiltin.h"

#include "core/api/Builtin.h"
#include "platform/WindowEnumeration.h"

int BuiltinWindowList(InterpContext* cx) {
    uint32_t parent = 0;
    if (ArgCount(cx) == 1) {
        Value* argument = Arg(cx, 0);
        if (!argument)
            return 0;
        if (!IsNull(argument)) {
            int32_t number;
            if (!IntegerArg(cx, 0, &number))
                return 0;
            // Scripts hold handles as signed numbers, so -1 becomes 0xFFFFFFFF here.
            parent = static_cast<uint32_t>(number);
        }
    }
    std::vector<uint32_t> windows = ListWindows(parent);
    if (windows.empty()) {
        ReturnInt(cx, 0);
        return 0;
    }
    Value* array = NewValue(TypeInteger, 1);
    for (size_t i = 0; i < windows.size(); ++i) {
        // The reverse cast: a handle above 0x7FFFFFFF is stored as a negative element.
        auto number = static_cast<int32_t>(windows[i]);
        WriteElement(array, static_cast<int32_t>(i), &number, TypeInteger);
    }
    ReturnValue(cx, array, ResultKind::New);
    return 0;
}
