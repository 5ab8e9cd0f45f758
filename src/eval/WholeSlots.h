// Direct access to the storage of an integer scalar, for the evaluator's
// common case of whole-number arithmetic on variables, literals, elements of
// one-dimensional arrays and temporaries. Anything else (another type, an
// element that is not stored yet, deeper arrays) gives null and takes the
// general path through the value operations, which then grows, converts and
// checks.
#pragma once

#include "eval/Value.h"

inline int32_t* IntegerSlot(Value* value) {
    DataBlock* block = value->block;
    if (block->type != TypeInteger)
        return nullptr;
    if (!value->IsElement())
        return block->dimensions == 0 ? &block->storage.intValue : nullptr;
    if (block->dimensions != 1)
        return nullptr;
    int64_t offset = int64_t(value->position) - block->firstIndex;
    if (offset < 0 || offset >= int64_t(block->length))
        return nullptr;
    return static_cast<int32_t*>(block->storage.elements) + offset;
}

// A temporary integer that nobody else sees: its storage may take a result.
inline bool IsPrivateInteger(const Value* value) {
    const DataBlock* block = value->block;
    return value->bindingWord == 0 && block->refCount == 1 && block->dimensions == 0 &&
           block->type == TypeInteger && !value->isLiteralText;
}
