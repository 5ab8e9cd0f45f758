// The result slot of a call context.
#pragma once

#include "core/eval/ArgList.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"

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

// `return p;` of a parameter whose argument is a number that the caller
// made for the call (n - 1, a copied literal) and that nothing but the
// call's binding holds: that number itself becomes the result, handed back
// to the caller instead of a copy of it (the caller's list stops owning it;
// the body ends with the return, so the parameter changes no more). False,
// with nothing done, for anything else.
inline bool ReturnOwnArgument(InterpContext* cx, int32_t slot, Value* value) {
    ArgList* list = cx->args;
    if (slot >= 0 || cx->result || !list)
        return false;
    uint32_t index = static_cast<uint32_t>(-(int64_t(slot) + 1));
    if (index >= cx->argCount || list->owned[index] != OwnedEntry || list->values[index] != value)
        return false;
    const DataBlock* block = value->block;
    if (value->bindingWord != 1 || block->refCount != 1 || block->dimensions != 0 ||
        !IsNumericType(block->type) || value->isLiteralText)
        return false;
    list->owned[index] = BorrowedEntry;
    cx->result = value;
    cx->resultKind = ResultKind::New;
    return true;
}
