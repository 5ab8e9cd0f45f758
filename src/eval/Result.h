// The result slot of a call context.
#pragma once

#include "eval/InterpContext.h"
#include "eval/Value.h"

// A new temporary holding a copy of a number that is a scalar of its own
// (not an element): what Assign into a new undefined value comes to, made
// without the detour. Null for any other value.
inline Value* CopyOfNumber(const Value* value) {
    const DataBlock* block = value->block;
    if (value->IsElement() || value->isLiteralText || block->dimensions != 0 ||
        !IsNumericType(block->type))
        return nullptr;
    Value* copy = NewValue(block->type, 0);
    copy->block->elementSize = block->elementSize;
    copy->block->storage = block->storage;
    return copy;
}

// SetResult's general path: a result replaced, a copy made with Assign.
bool StoreResult(InterpContext* cx, Value* value, ResultKind kind);

// Stores the call's result. With Copy a new temporary is assigned from
// `value` (numbers and structures copied, arrays shared); with New and
// Reference `value` itself is stored (New hands its ownership over).
// Returns false when the copy cannot be made (the error is raised). Inline
// for the first result of a call that is a temporary or a number.
inline bool SetResult(InterpContext* cx, Value* value, ResultKind kind) {
    if (cx->result)
        return StoreResult(cx, value, kind);
    if (kind == ResultKind::Copy) {
        Value* copy = CopyOfNumber(value);
        if (!copy)
            return StoreResult(cx, value, kind);
        value = copy;
        kind = ResultKind::New;
    }
    cx->result = value;
    cx->resultKind = kind;
    return true;
}
