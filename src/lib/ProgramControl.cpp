// Program control: exit, atexit and abort.
#include "lib/ProgramControl.h"
#include "base/HostRequests.h"
#include "core/api/Builtin.h"
#include "core/eval/ArgList.h"
#include "core/eval/Call.h"
#include "core/eval/Errors.h"
#include "core/eval/ExitCallbacks.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"

namespace {

// Calls a function registered with atexit, with no arguments; the function
// stays alive until then even if the script replaces it meanwhile.
void CallAtExit(InterpContext* cx, void* datum) {
    auto* function = static_cast<FunctionDef*>(datum);
    ArgList* list = NewArgList();
    CallFunction(function, cx, list, 0);
    FreeArgList(list);
    ReleaseFunction(function);
}

void DiscardAtExit(void* datum) { ReleaseFunction(static_cast<FunctionDef*>(datum)); }

} // namespace

int BuiltinExit(InterpContext* cx) {
    if (Value* code = CheckedArg(cx, 0, ArgCheck::Numeric))
        RequestExit(cx, ScalarAsInteger(code));
    return 0;
}

int BuiltinAtexit(InterpContext* cx) {
    Value* name = CheckedArg(cx, 0, ArgCheck::String);
    if (!name)
        return 0;
    FunctionDef* function =
        FindFunction(cx, static_cast<const char*>(ElementAddress(name, 0)), true);
    if (!function)
        return 0;
    HoldFunction(function);
    if (!AddExitCallback(cx->exitCallbacks, CallAtExit, function, DiscardAtExit))
        ReleaseFunction(function);
    return 0;
}

int BuiltinAbort(InterpContext* cx) {
    bool quit = false;
    if (ArgCount(cx) == 1 && !ArgTruth(cx, 0, &quit))
        return 0;
    if (quit) {
        // Stops the running script and every run around it.
        RequestQuit();
        return 0;
    }
    RaiseError(cx, ErrorNumber::None);
    return 0;
}
