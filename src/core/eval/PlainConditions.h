// The short path of a condition whose shape is a comparison of two plain
// operands (`j < 1000`, `k <= limit`): shared by EvaluateCondition and
// EvaluateGroupCondition and by the loops of the statement executor, which
// take it inline so that a round of a loop makes no call for its condition.
// It does what PlainComparison does for such a condition, and nothing (it
// gives false) whenever a value is not a whole number already there or the
// shape is not decided yet.
#pragma once

#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Stepping.h"
#include "core/eval/TokenShapes.h"
#include "core/eval/Value.h"
#include "core/eval/WholeSlots.h"
#include "core/frontend/TokenNode.h"

#include <cstdint>

// What the tokens of a condition at `first` are, as far as the tokens alone
// decide it: a comparison of two plain operands, or anything else.
[[gnu::noinline]] inline uint8_t ConditionShapeAt(const TokenNode* first) {
    auto plain = [](const TokenNode* token) {
        return token && (token->code == TOK_VALUE || token->code == TOK_LOCAL);
    };
    const TokenNode* op = first->next;
    if (plain(first) && op &&
        (op->code == TOK_LT || op->code == TOK_LE || op->code == TOK_GT || op->code == TOK_GE ||
         op->code == TOK_EQ || op->code == TOK_NE) &&
        plain(op->next))
        return ShapeConditionCompare;
    const TokenNode* operand = first->code == TOK_NOT ? first->next : first;
    if (!plain(operand) || !operand->next)
        return ShapeConditionOther;
    const TokenNode* open = operand->next;
    if (open->code == TOK_INDEX_OPEN && (!open->partner || !plain(open->next) ||
                                         open->next->next != open->partner || !open->partner->next))
        return ShapeConditionOther;
    return ShapeConditionTruth;
}

// The comparison at `first`, whose shape is a comparison of two plain
// operands, followed directly by `end` or by a token of `endCode` (unless
// 0): its truth, with the current token and `*after` left on that token, as
// the operator loop would leave them. False (nothing done) when the end or
// a value is not what it handles.
[[gnu::always_inline]] inline bool ShapedComparison(InterpContext* cx, TokenNode* first,
                                                    TokenNode* end, TokenCode endCode,
                                                    TokenNode** after, bool* truth) {
    TokenNode* op = first->next;
    TokenNode* second = op->next;
    TokenNode* next = second->next;
    if (!next || (next != end && (!endCode || next->code != endCode)))
        return false;
    Value* left = first->code == TOK_VALUE ? first->operand.value
                                           : ExistingLocal(cx->locals, first->operand.slot);
    int32_t* a = left ? IntegerSlot(left) : nullptr;
    if (!a)
        return false;
    Value* right = second->code == TOK_VALUE ? second->operand.value
                                             : ExistingLocal(cx->locals, second->operand.slot);
    int32_t* b = right ? IntegerSlot(right) : nullptr;
    if (!b)
        return false;
    int32_t x = *a;
    int32_t y = *b;
    switch (op->code) {
    case TOK_LT: *truth = x < y; break;
    case TOK_LE: *truth = x <= y; break;
    case TOK_GT: *truth = x > y; break;
    case TOK_GE: *truth = x >= y; break;
    case TOK_EQ: *truth = x == y; break;
    default: *truth = x != y; break;
    }
    cx->errorToken = next;
    *after = next;
    return true;
}

// The integer of a plain operand token; null for a local not made yet or
// a value that is no whole number.
[[gnu::always_inline]] inline int32_t* ShapedOperandInteger(InterpContext* cx,
                                                            const TokenNode* token) {
    Value* value = token->code == TOK_VALUE ? token->operand.value
                                            : ExistingLocal(cx->locals, token->operand.slot);
    return value ? IntegerSlot(value) : nullptr;
}

// PlainTruth for a condition of the truth shape at `first` before the
// closing parenthesis `close`: the truth of v, !v, v[i] or !v[i] when the
// value is a whole number already there (the element stored, of a
// one-dimensional integer array held by the variable v), with the current
// token on `close`. False (nothing done) for anything else.
[[gnu::always_inline]] inline bool ShapedTruth(InterpContext* cx, TokenNode* first,
                                               TokenNode* close, bool* truth) {
    bool negate = first->code == TOK_NOT;
    TokenNode* operand = negate ? first->next : first;
    TokenNode* open = operand->next;
    int32_t* slot;
    if (open->code == TOK_INDEX_OPEN) {
        if (open->partner->next != close)
            return false;
        Value* value = operand->code == TOK_VALUE
                           ? operand->operand.value
                           : ExistingLocal(cx->locals, operand->operand.slot);
        if (!value || !value->IsLvalue() || value->IsElement())
            return false;
        DataBlock* block = value->block;
        if (block->dimensions != 1 || block->type != TypeInteger)
            return false;
        int32_t* index = ShapedOperandInteger(cx, open->next);
        if (!index)
            return false;
        int64_t offset = StoredSlotOffset(block, value->position, *index);
        if (offset < 0)
            return false;
        slot = static_cast<int32_t*>(block->storage.elements) + offset;
    } else {
        if (open != close || !(slot = ShapedOperandInteger(cx, operand)))
            return false;
    }
    *truth = (*slot != 0) != negate;
    cx->errorToken = close;
    return true;
}

// EvaluateGroupCondition(cx, position, true) for a parenthesised condition
// of one of those shapes, decided before: the truth, with `*position` after
// the closing parenthesis. False, with only the current token moved (as the
// general path moves it first), for anything else.
[[gnu::always_inline]] inline bool ShapedGroupCondition(InterpContext* cx, TokenNode** position,
                                                        bool* truth) {
    TokenNode* open = *position;
    if (!open || open->code != TOK_GROUP_OPEN)
        return false;
    TokenNode* close = open->partner;
    TokenNode* at = StepToken(open, cx);
    if (!at)
        return false;
    if (at->shape == ShapeConditionCompare) {
        if (!ShapedComparison(cx, at, close, 0, &at, truth))
            return false;
    } else if (at->shape != ShapeConditionTruth || !ShapedTruth(cx, at, close, truth)) {
        return false;
    }
    *position = StepToken(close, cx);
    return true;
}

// EvaluateCondition(cx, position, true) for a condition of that shape
// before a semicolon (a for's test), decided before. False, with nothing
// done, for anything else.
[[gnu::always_inline]] inline bool ShapedCondition(InterpContext* cx, TokenNode** position,
                                                   bool* truth) {
    TokenNode* first = *position;
    return first && first->shape == ShapeConditionCompare &&
           ShapedComparison(cx, first, nullptr, TOK_SEMICOLON, position, truth);
}
