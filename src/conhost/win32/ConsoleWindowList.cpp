// WindowList on Windows: the system's window enumeration into an integer
// array, as the window program does it.
#include "conhost/ConsoleWindowList.h"

#include "core/api/Builtin.h"

#include <windows.h>

BOOL CALLBACK EnumFunc(HWND window, LPARAM array);

namespace {

// What EnumFunc fills: an integer array and the next index to store.
struct WindowListArray {
    Value* array;
    int32_t count;
};

} // namespace

BOOL CALLBACK EnumFunc(HWND window, LPARAM array) {
    auto* list = reinterpret_cast<WindowListArray*>(array);
    auto number = static_cast<int32_t>(reinterpret_cast<uintptr_t>(window));
    WriteElement(list->array, list->count++, &number, TypeInteger);
    return TRUE;
}

int BuiltinWindowList(InterpContext* cx) {
    HWND parent = nullptr;
    if (ArgCount(cx) == 1) {
        Value* argument = Arg(cx, 0);
        if (!argument)
            return 0;
        if (!IsNull(argument)) {
            int32_t number;
            if (!IntegerArg(cx, 0, &number))
                return 0;
            parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(number)));
        }
    }
    WindowListArray list{NewValue(TypeInteger, 1), 0};
    if (parent)
        EnumChildWindows(parent, EnumFunc, reinterpret_cast<LPARAM>(&list));
    else
        EnumWindows(EnumFunc, reinterpret_cast<LPARAM>(&list));
    if (list.count == 0) {
        ReleaseValue(list.array);
        ReturnInt(cx, 0);
        return 0;
    }
    ReturnValue(cx, list.array, ResultKind::New);
    return 0;
}
