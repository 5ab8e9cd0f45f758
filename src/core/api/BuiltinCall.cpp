#include "core/api/Builtin.h"
#include "core/eval/ArgList.h"
#include "core/eval/Errors.h"
#include "core/eval/Result.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"

uint32_t ArgCount(InterpContext* cx) { return cx->argCount; }

Value* Arg(InterpContext* cx, uint32_t index) {
    if (index >= cx->argCount) {
        RaiseError(cx, ErrorNumber::ParameterNotPassed, static_cast<int>(index + 1),
                   cx->function->name);
        return nullptr;
    }
    return ArgumentAt(cx->args, index);
}

void ReturnValue(InterpContext* cx, Value* value, ResultKind kind) {
    // The copy of a defined array is a new handle on the same storage at the
    // same position (arrays are shared on assignment). Made directly it
    // skips the temporary block that assigning to a fresh value would build
    // and drop; ElementOf would grow the array to store the position, so
    // only a position already stored goes this way.
    if (kind == ResultKind::Copy && IsArray(value) && TypeOf(value) != TypeUndefined) {
        int32_t minimum = 0;
        int32_t maximum = GetSpan(value, &minimum);
        if (minimum <= 0 && maximum >= 0) {
            SetResult(cx, ElementOf(value, 0, false), ResultKind::New);
            return;
        }
    }
    SetResult(cx, value, kind);
}

void ReturnInt(InterpContext* cx, int32_t number) {
    SetResult(cx, NewIntValue(number), ResultKind::New);
}

void ReturnFloat(InterpContext* cx, double number) {
    SetResult(cx, NewFloatValue(number), ResultKind::New);
}

GroupState* GroupStateOf(InterpContext* cx) { return cx->groupState; }

void CallBuiltin(FunctionDef* def, InterpContext* cx) {
    const BuiltinEntry* entry = def->entry;
    uint32_t count = cx->argCount;
    if (count < entry->minimum || (entry->maximum != NoUpperBound && count > entry->maximum)) {
        RaiseIfNormal(cx, ErrorNumber::InvalidParameterCount, static_cast<int>(count), def->name);
        return;
    }
    cx->groupState = def->groupState;
    entry->handler(cx);
}
