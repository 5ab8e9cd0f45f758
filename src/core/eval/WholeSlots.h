// Direct access to the storage of an integer scalar, for the evaluator's
// common case of whole-number arithmetic on variables, literals, elements of
// one-dimensional arrays and temporaries. Anything else (another type, an
// element that is not stored yet, deeper arrays) gives null and takes the
// general path through the value operations, which then grows, converts and
// checks.
#pragma once

#include "core/eval/Value.h"
#include "core/frontend/TokenCodes.h"

[[gnu::always_inline]] inline int32_t* IntegerSlot(Value* value) {
    DataBlock* block = value->block;
    // A scalar variable is the common case: its two bytes are tested first,
    // in one comparison where the compiler can join them.
    if (!value->IsElement())
        return (block->type == TypeInteger) & (block->dimensions == 0) ? &block->storage.intValue
                                                                       : nullptr;
    if (block->type != TypeInteger || block->dimensions != 1)
        return nullptr;
    int64_t offset = int64_t(value->position) - block->firstIndex;
    if (offset < 0 || offset >= int64_t(block->length))
        return nullptr;
    return static_cast<int32_t*>(block->storage.elements) + offset;
}

// The stored integer at element position + index of a one-dimensional
// integer array; null when it is not stored yet (the general path grows the
// array) or the array is anything else.
[[gnu::always_inline]] inline int32_t* StoredIntegerElement(Value* array, int32_t index) {
    DataBlock* block = array->block;
    if (block->dimensions != 1 || block->type != TypeInteger)
        return nullptr;
    int64_t offset = StoredSlotOffset(block, array->position, index);
    if (offset < 0)
        return nullptr;
    return static_cast<int32_t*>(block->storage.elements) + offset;
}

// A temporary integer that nobody else sees: its storage may take a result.
inline bool IsPrivateInteger(const Value* value) {
    const DataBlock* block = value->block;
    return value->bindingWord == 0 && block->refCount == 1 && block->dimensions == 0 &&
           block->type == TypeInteger && !value->isLiteralText;
}

// Two integers: the result of a plain operator, computed as Compute would.
// False for a divisor that the general path must refuse or treat apart.
inline bool WholeResult(TokenCode code, int32_t a, int32_t b, int32_t* result) {
    uint32_t ua = static_cast<uint32_t>(a);
    uint32_t ub = static_cast<uint32_t>(b);
    uint32_t answer;
    switch (code) {
    case TOK_ADD: answer = ua + ub; break;
    case TOK_SUB: answer = ua - ub; break;
    case TOK_MUL: answer = ua * ub; break;
    case TOK_BIT_AND: answer = ua & ub; break;
    case TOK_BIT_OR: answer = ua | ub; break;
    case TOK_BIT_XOR: answer = ua ^ ub; break;
    case TOK_SHL: answer = ua << (ub & 31); break;
    case TOK_SHR: answer = ua >> (ub & 31); break;
    case TOK_DIV:
    case TOK_MOD:
        if (b == 0 || b == -1)
            return false;
        answer = static_cast<uint32_t>(code == TOK_DIV ? a / b : a % b);
        break;
    case TOK_EQ: answer = a == b; break;
    case TOK_NE: answer = a != b; break;
    case TOK_LT: answer = a < b; break;
    case TOK_LE: answer = a <= b; break;
    case TOK_GT: answer = a > b; break;
    case TOK_GE: answer = a >= b; break;
    default: return false;
    }
    *result = static_cast<int32_t>(answer);
    return true;
}
