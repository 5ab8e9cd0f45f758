// The short paths of plain statements: the private part of the statement
// executor, included by Statement.cpp alone (its steps are flattened into the
// statement loop's, so they must stay in its translation unit).
//
// A plain statement is a whole-number update written with variables,
// literals, stored elements and existing members only (`v++;`, `v op= a;`,
// `v op= a OP b;`, `v[i] op= a;`, `s.m += a;` ...). PlainStatement runs one by
// matching its tokens; a statement's shape, decided once and kept in its
// first token, lets ShapedStatement skip the matching on later runs. Both
// do exactly what the general path does, and leave everything unchanged and
// return false whenever a value is not what they handle.
#pragma once

#include "base/Text.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/PlainValue.h"
#include "core/eval/Stepping.h"
#include "core/eval/TokenShapes.h"
#include "core/eval/Value.h"
#include "core/eval/WholeSlots.h"
#include "core/frontend/TokenNode.h"

#include <cstdint>
#include <cstring>

namespace {

// The integer in place of a plain variable token, a global or an existing
// local holding a whole number; null for anything else.
int32_t* PlainIntegerVariable(InterpContext* cx, TokenNode* token) {
    Value* value = PlainValue(cx, token);
    return value && value->IsLvalue() ? IntegerSlot(value) : nullptr;
}

// The block of a plain variable token that is undefined and no element.
DataBlock* PlainFreshVariable(InterpContext* cx, TokenNode* token) {
    Value* value = PlainValue(cx, token);
    if (!value || !value->IsLvalue() || value->IsElement())
        return nullptr;
    DataBlock* block = value->block;
    return block->type == TypeUndefined && block->dimensions == 0 ? block : nullptr;
}

// Where a statement whose value nobody uses ends after `last`: past a
// semicolon, or at the parenthesis that closes a for's increment. Null when
// something else follows (an operator that would go on with the expression).
bool PlainStatementEnd(InterpContext* cx, TokenNode* last, TokenNode** position) {
    TokenNode* next = last->next;
    if (!next)
        return false;
    if (next->code == TOK_SEMICOLON) {
        cx->errorToken = next;
        *position = StepToken(next, cx);
        return true;
    }
    if (next->code == TOK_GROUP_CLOSE) {
        cx->errorToken = next;
        *position = next;
        return true;
    }
    return false;
}

// The integer in place of a plain operand token: a literal, a global or an
// existing local holding a whole number; null for anything else.
[[gnu::always_inline]] inline int32_t* PlainOperandInteger(InterpContext* cx, TokenNode* token) {
    Value* value = PlainValue(cx, token);
    return value ? IntegerSlot(value) : nullptr;
}

// The index between the brackets at `open` when it is one plain integer
// operand, or two joined by a binary operator, alone between them and
// written without markers: computed as the operator loop would compute it.
// False for anything else, a division that the general path must refuse
// included.
[[gnu::always_inline]] inline bool PlainIndexNumber(InterpContext* cx, TokenNode* open,
                                                    int32_t* index) {
    TokenNode* close = open->partner;
    TokenNode* first = open->next;
    if (!first || first == close)
        return false;
    TokenNode* op = first->next;
    if (op == close) {
        int32_t* slot = PlainOperandInteger(cx, first);
        if (!slot)
            return false;
        *index = *slot;
        return true;
    }
    TokenNode* second = op ? op->next : nullptr;
    if (!second || second->next != close)
        return false;
    int32_t* a = PlainOperandInteger(cx, first);
    int32_t* b = a ? PlainOperandInteger(cx, second) : nullptr;
    return b && WholeResult(op->code, *a, *b, index);
}

// The stored integer at `array`[`index`] for an array variable of one
// dimension and a plain integer index; null for anything else, an element
// that is not stored yet included (the general path grows the array).
[[gnu::always_inline]] inline int32_t* StoredElementAt(InterpContext* cx, TokenNode* array,
                                                       TokenNode* index) {
    Value* value = PlainValue(cx, array);
    if (!value || !value->IsLvalue() || value->IsElement())
        return nullptr;
    Value* number = PlainValue(cx, index);
    int32_t* slot = number ? IntegerSlot(number) : nullptr;
    return slot ? StoredIntegerElement(value, *slot) : nullptr;
}

// The integer that the operand at `start` stands for, with `*last` set to
// its last token: a plain operand (an Lvalue when `lvalue` is set), or, on a
// variable v, v[i], v.m or v[i].m with i as PlainIndexNumber takes it,
// written without markers. The element must be stored and the member must
// exist and hold a whole number: anything else gives null, with nothing
// changed, and the general path then grows the array, makes the member,
// converts or raises.
int32_t* PlainChainAccess(InterpContext* cx, TokenNode* start, TokenNode** last);

// Inline for the plain operand; the chains are PlainChainAccess.
[[gnu::always_inline]] inline int32_t* PlainAccess(InterpContext* cx, TokenNode* start,
                                                   TokenNode** last, bool lvalue) {
    TokenNode* next = start->next;
    if (next && (next->code == TOK_INDEX_OPEN || next->code == TOK_MEMBER))
        return PlainChainAccess(cx, start, last);
    Value* value = PlainValue(cx, start);
    if (!value || (lvalue && !value->IsLvalue()))
        return nullptr;
    *last = start;
    return IntegerSlot(value);
}

int32_t* PlainChainAccess(InterpContext* cx, TokenNode* start, TokenNode** last) {
    Value* value = PlainValue(cx, start);
    if (!value || !value->IsLvalue())
        return nullptr;
    TokenNode* next = start->next;
    Value* member = nullptr;
    if (next->code == TOK_MEMBER) {
        const char* name = next->operand.text;
        if (!name || !*name || !IsStructureScalar(value))
            return nullptr;
        // FindMember without creating, inline for a structure variable.
        DataBlock* block = value->block;
        if (!value->IsElement() && block->dimensions == 0)
            member = ListedMember(block->storage.members, name);
        else
            member = FindMember(value, name, false, TypeUndefined, 0);
        *last = next;
    } else {
        int32_t index;
        if (value->IsElement() || !PlainIndexNumber(cx, next, &index))
            return nullptr;
        TokenNode* close = next->partner;
        TokenNode* dot = close->next;
        if (!dot || dot->code != TOK_MEMBER) {
            *last = close;
            return StoredIntegerElement(value, index);
        }
        const char* name = dot->operand.text;
        if (!name || !*name)
            return nullptr;
        // StoredElementMember without creating, inline.
        MemberList* members = StoredElementMembers(value, index);
        if (!members)
            return nullptr;
        member = ListedMember(members, name);
        *last = dot;
    }
    return member ? IntegerSlot(member) : nullptr;
}

// The byte at v[i] as a whole number, for a variable v holding a
// one-dimensional byte array (a string, mostly) and i as PlainIndexNumber
// takes it, with `*last` the closing bracket; false, with nothing changed,
// for anything else, an element that is not stored yet included.
[[gnu::noinline]] bool PlainByteElement(InterpContext* cx, TokenNode* start, TokenNode** last,
                                        int32_t* number) {
    TokenNode* open = start->next;
    if (!open || open->code != TOK_INDEX_OPEN)
        return false;
    Value* value = PlainValue(cx, start);
    if (!value || !value->IsLvalue() || value->IsElement())
        return false;
    DataBlock* block = value->block;
    int32_t index;
    if (block->dimensions != 1 || block->type != TypeByte || !PlainIndexNumber(cx, open, &index))
        return false;
    int64_t offset = StoredSlotOffset(block, value->position, index);
    if (offset < 0)
        return false;
    *number = static_cast<const uint8_t*>(block->storage.elements)[offset];
    *last = open->partner;
    return true;
}

// The right side of a plain assignment statement: one plain integer operand
// or two joined by a binary operator from | to %, with `*last` its last
// token. False when it is anything else, or a division that the general
// path must refuse.
bool PlainSource(InterpContext* cx, TokenNode* source, TokenNode** last, int32_t* number) {
    TokenNode* firstLast = source;
    int32_t* a = PlainAccess(cx, source, &firstLast, false);
    if (!a)
        return false;
    TokenNode* op = firstLast->next;
    int level = op ? PrecedenceClass(op->code) : 0;
    if (level < PrecedenceClass(TOK_BIT_OR) || level > PrecedenceClass(TOK_MUL)) {
        *number = *a;
        *last = firstLast;
        return true;
    }
    TokenNode* second = op->next;
    int32_t* b = second ? PlainAccess(cx, second, last, false) : nullptr;
    return b && WholeResult(op->code, *a, *b, number);
}

// `v++;`, `v--;`, `v = w;`, `v += w;` and `v -= w;` on integer variables
// and elements v[i], with i a literal, global or local and w one or two of
// them joined by a binary operator, written without markers between the
// tokens: done in place, as the operator loop would do them, with nothing
// made for the value that the statement drops. False (nothing done) for
// anything else.
bool PlainStatement(InterpContext* cx, TokenNode* start, TokenNode** position) {
    TokenNode* op = start->next;
    if (!op || (start->code != TOK_LOCAL && start->code != TOK_VALUE))
        return false;
    TokenCode code = op->code;
    if (code == TOK_INC || code == TOK_DEC) {
        TokenNode* end = op;
        if (!end->next || (end->next->code != TOK_SEMICOLON && end->next->code != TOK_GROUP_CLOSE))
            return false;
        int32_t* slot = PlainIntegerVariable(cx, start);
        if (!slot)
            return false;
        uint32_t delta = code == TOK_INC ? 1u : 0xFFFFFFFFu;
        *slot = static_cast<int32_t>(static_cast<uint32_t>(*slot) + delta);
        return PlainStatementEnd(cx, end, position);
    }
    int32_t* to = nullptr;
    TokenNode* index = code == TOK_INDEX_OPEN ? op->next : nullptr;
    if (index && index->next == op->partner && op->partner->next &&
        (to = StoredElementAt(cx, start, index))) {
        // v[i] op= w on a stored element of a one-dimensional integer array,
        // with i a single plain operand: the loops' common case, kept inline.
        op = op->partner->next;
        code = op->code;
        if (code != TOK_ASSIGN && code != TOK_ADD_ASSIGN && code != TOK_SUB_ASSIGN)
            return false;
    } else if (code == TOK_INDEX_OPEN || code == TOK_MEMBER) {
        // The same on a stored element, a member or a member of an element.
        TokenNode* last = start;
        to = PlainAccess(cx, start, &last, true);
        if (!to || !(op = last->next))
            return false;
        code = op->code;
        if (code == TOK_INC || code == TOK_DEC) {
            if (!op->next || (op->next->code != TOK_SEMICOLON && op->next->code != TOK_GROUP_CLOSE))
                return false;
            uint32_t delta = code == TOK_INC ? 1u : 0xFFFFFFFFu;
            *to = static_cast<int32_t>(static_cast<uint32_t>(*to) + delta);
            return PlainStatementEnd(cx, op, position);
        }
        if (code != TOK_ASSIGN && code != TOK_ADD_ASSIGN && code != TOK_SUB_ASSIGN)
            return false;
    } else if (code != TOK_ASSIGN && code != TOK_ADD_ASSIGN && code != TOK_SUB_ASSIGN) {
        return false;
    }
    TokenNode* source = op->next;
    if (!source)
        return false;
    // A fresh variable takes the number as Assign would give it; it is
    // changed only once the right side is known to be plain.
    DataBlock* fresh = nullptr;
    if (!to && !(to = PlainIntegerVariable(cx, start))) {
        if (code != TOK_ASSIGN || !(fresh = PlainFreshVariable(cx, start)))
            return false;
    }
    TokenNode* last = source;
    int32_t number;
    // A stored byte element alone (a string's, mostly) is taken too by a
    // whole-number target, which keeps its type as the general path keeps it.
    if (!PlainSource(cx, source, &last, &number) &&
        (fresh || !PlainByteElement(cx, source, &last, &number)))
        return false;
    if (!last->next || (last->next->code != TOK_SEMICOLON && last->next->code != TOK_GROUP_CLOSE))
        return false;
    if (fresh) {
        fresh->type = TypeInteger;
        fresh->elementSize = ElementSizeOf(TypeInteger);
        fresh->storage.floatValue = 0;
        to = &fresh->storage.intValue;
    }
    uint32_t a = static_cast<uint32_t>(*to);
    uint32_t b = static_cast<uint32_t>(number);
    *to = static_cast<int32_t>(code == TOK_ASSIGN ? b : code == TOK_ADD_ASSIGN ? a + b : a - b);
    return PlainStatementEnd(cx, last, position);
}

// --- Statement shapes ---------------------------------------------------------------

bool IsPlainToken(const TokenNode* token) {
    return token && (token->code == TOK_VALUE || token->code == TOK_LOCAL);
}

bool IsPlainEnd(const TokenNode* token) {
    return token && (token->code == TOK_SEMICOLON || token->code == TOK_GROUP_CLOSE);
}

bool IsCallToken(const TokenNode* token) {
    return token && (token->code == TOK_CALL_OPEN || token->code == TOK_CALL_RESOLVED);
}

bool IsSetCode(TokenCode code) {
    return code == TOK_ASSIGN || code == TOK_ADD_ASSIGN || code == TOK_SUB_ASSIGN;
}

// The shape of a statement whose target is a member chain ending at `member`
// (the token that PlainChainAccess leaves as its last): what follows the
// chain decides it. The right side of a set is left to PlainSource.
uint8_t MemberShapeAfter(const TokenNode* member) {
    const TokenNode* op = member->next;
    if (!op || !member->operand.text || !*member->operand.text)
        return ShapeStatementOther;
    if (op->code == TOK_INC || op->code == TOK_DEC)
        return IsPlainEnd(op->next) ? ShapeStatementMemberStep : ShapeStatementOther;
    return IsSetCode(op->code) && op->next ? ShapeStatementMemberSet : ShapeStatementOther;
}

// What PlainStatement would find in the tokens at `start`, as far as the
// tokens alone decide it.
[[gnu::noinline]] uint8_t StatementShapeAt(const TokenNode* start) {
    if (IsCallToken(start))
        return IsPlainEnd(start->partner->next) ? ShapeStatementCall : ShapeStatementGeneral;
    const TokenNode* op = start->next;
    if (!op || !IsPlainToken(start))
        return ShapeStatementGeneral;
    TokenCode code = op->code;
    if (PrecedenceClass(code) == PrecedenceClass(TOK_ASSIGN) && IsCallToken(op->next) &&
        IsPlainEnd(op->next->partner->next))
        return ShapeStatementSetCall;
    if (code == TOK_INC || code == TOK_DEC)
        return IsPlainEnd(op->next) ? ShapeStatementStep : ShapeStatementGeneral;
    if (IsSetCode(code)) {
        const TokenNode* source = op->next;
        if (!IsPlainToken(source))
            return ShapeStatementGeneral;
        const TokenNode* after = source->next;
        if (IsPlainEnd(after))
            return ShapeStatementSet;
        if (after && after->code == TOK_INDEX_OPEN && IsPlainToken(after->next) &&
            after->next->next == after->partner && IsPlainEnd(after->partner->next))
            return ShapeStatementSetElement;
        int level = after ? PrecedenceClass(after->code) : 0;
        if (level >= PrecedenceClass(TOK_BIT_OR) && level <= PrecedenceClass(TOK_MUL) &&
            IsPlainToken(after->next) && IsPlainEnd(after->next->next))
            return ShapeStatementSetPair;
        return ShapeStatementOther;
    }
    if (code == TOK_INDEX_OPEN) {
        const TokenNode* index = op->next;
        const TokenNode* close = op->partner;
        const TokenNode* set = close ? close->next : nullptr;
        if (IsPlainToken(index) && index->next == close && set && IsSetCode(set->code) &&
            IsPlainToken(set->next) && IsPlainEnd(set->next->next))
            return ShapeStatementElementSet;
        return set && set->code == TOK_MEMBER ? MemberShapeAfter(set)
                                              : uint8_t(ShapeStatementOther);
    }
    return code == TOK_MEMBER ? MemberShapeAfter(op) : uint8_t(ShapeStatementGeneral);
}

// The statement shape kept in `start`, decided now when it is not yet.
[[gnu::always_inline]] inline uint8_t StatementShape(TokenNode* start) {
    uint8_t shape = start->shape;
    if (shape == 0 || shape > LastStatementShape)
        start->shape = shape = StatementShapeAt(start);
    return shape;
}

// The variable of a token that a shape has found to be a literal, a global
// or a local; null for a local not made yet.
[[gnu::always_inline]] inline Value* ShapeValue(InterpContext* cx, const TokenNode* token) {
    return token->code == TOK_VALUE ? token->operand.value
                                    : ExistingLocal(cx->locals, token->operand.slot);
}

[[gnu::always_inline]] inline int32_t* ShapeInteger(InterpContext* cx, const TokenNode* token) {
    Value* value = ShapeValue(cx, token);
    return value ? IntegerSlot(value) : nullptr;
}

[[gnu::always_inline]] inline int32_t* ShapeTarget(InterpContext* cx, const TokenNode* token) {
    Value* value = ShapeValue(cx, token);
    return value && value->IsLvalue() ? IntegerSlot(value) : nullptr;
}

// The whole-number slot that `v = ...` writes: v's own, or, for a variable
// that is undefined and no element, its block made an integer as Assign would
// make it. Called once the right side is known to be plain; null, with
// nothing changed, for anything else.
[[gnu::always_inline]] inline int32_t* ShapeAssigned(InterpContext* cx, const TokenNode* token,
                                                     TokenCode code) {
    Value* value = ShapeValue(cx, token);
    if (!value || !value->IsLvalue())
        return nullptr;
    if (int32_t* slot = IntegerSlot(value))
        return slot;
    DataBlock* block = value->block;
    if (code != TOK_ASSIGN || value->IsElement() || block->type != TypeUndefined ||
        block->dimensions != 0)
        return nullptr;
    block->type = TypeInteger;
    block->elementSize = ElementSizeOf(TypeInteger);
    block->storage.floatValue = 0;
    return &block->storage.intValue;
}

// PlainStatementEnd for an end that the shape has found: ; or ).
[[gnu::always_inline]] inline bool ShapeEnd(InterpContext* cx, TokenNode* end,
                                            TokenNode** position) {
    cx->errorToken = end;
    *position = end->code == TOK_SEMICOLON ? StepToken(end, cx) : end;
    return true;
}

[[gnu::always_inline]] inline void SetNumber(int32_t* to, TokenCode code, int32_t number) {
    uint32_t a = static_cast<uint32_t>(*to);
    uint32_t b = static_cast<uint32_t>(number);
    *to = static_cast<int32_t>(code == TOK_ASSIGN ? b : code == TOK_ADD_ASSIGN ? a + b : a - b);
}

// The member shapes: `v.m`, `v[i].m` as PlainChainAccess takes them,
// stepped, or set from what PlainSource (or, alone, PlainByteElement) takes,
// in PlainStatement's order, with PlainStatement's checks of the values. Run
// from the out-of-line path, not ShapedStatement: a call in the inline
// shapes costs the flattened loops registers.
bool MemberStatement(InterpContext* cx, uint8_t shape, TokenNode* start, TokenNode** position) {
    TokenNode* member = start;
    int32_t* to = PlainChainAccess(cx, start, &member);
    if (!to)
        return false;
    TokenNode* op = member->next;
    if (shape == ShapeStatementMemberStep) {
        uint32_t delta = op->code == TOK_INC ? 1u : 0xFFFFFFFFu;
        *to = static_cast<int32_t>(static_cast<uint32_t>(*to) + delta);
        return ShapeEnd(cx, op->next, position);
    }
    TokenNode* source = op->next;
    TokenNode* last = source;
    int32_t number;
    if (!PlainSource(cx, source, &last, &number) && !PlainByteElement(cx, source, &last, &number))
        return false;
    if (!IsPlainEnd(last->next))
        return false;
    SetNumber(to, op->code, number);
    return ShapeEnd(cx, last->next, position);
}

// PlainStatement for a statement of a known shape, with only the values left
// to check. False, with nothing done, when they are not all whole numbers
// already there (PlainStatement then looks again and the general path runs).
[[gnu::always_inline]] inline bool ShapedStatement(InterpContext* cx, uint8_t shape,
                                                   TokenNode* start, TokenNode** position) {
    TokenNode* op = start->next;
    switch (shape) {
    case ShapeStatementStep: {
        int32_t* slot = ShapeTarget(cx, start);
        if (!slot)
            return false;
        uint32_t delta = op->code == TOK_INC ? 1u : 0xFFFFFFFFu;
        *slot = static_cast<int32_t>(static_cast<uint32_t>(*slot) + delta);
        return ShapeEnd(cx, op->next, position);
    }
    case ShapeStatementSet: {
        TokenNode* source = op->next;
        int32_t* from = ShapeInteger(cx, source);
        int32_t* to = from ? ShapeAssigned(cx, start, op->code) : nullptr;
        if (!to)
            return false;
        SetNumber(to, op->code, *from);
        return ShapeEnd(cx, source->next, position);
    }
    case ShapeStatementSetPair: {
        TokenNode* first = op->next;
        TokenNode* pair = first->next;
        TokenNode* second = pair->next;
        int32_t* a = ShapeInteger(cx, first);
        int32_t* b = a ? ShapeInteger(cx, second) : nullptr;
        int32_t number;
        int32_t* to = nullptr;
        if (!b || !WholeResult(pair->code, *a, *b, &number) ||
            !(to = ShapeAssigned(cx, start, op->code)))
            return false;
        SetNumber(to, op->code, number);
        return ShapeEnd(cx, second->next, position);
    }
    case ShapeStatementSetElement: {
        TokenNode* array = op->next;
        TokenNode* open = array->next;
        int32_t* to = ShapeTarget(cx, start);
        Value* value = to ? ShapeValue(cx, array) : nullptr;
        if (!value || !value->IsLvalue() || value->IsElement())
            return false;
        DataBlock* block = value->block;
        int32_t* index = block->dimensions == 1 ? ShapeInteger(cx, open->next) : nullptr;
        if (!index)
            return false;
        int64_t offset = StoredSlotOffset(block, value->position, *index);
        if (offset < 0)
            return false;
        // A byte is read unsigned; the whole-number target keeps its type.
        int32_t number;
        if (block->type == TypeInteger)
            number = static_cast<const int32_t*>(block->storage.elements)[offset];
        else if (block->type == TypeByte)
            number = static_cast<const uint8_t*>(block->storage.elements)[offset];
        else
            return false;
        SetNumber(to, op->code, number);
        return ShapeEnd(cx, open->partner->next, position);
    }
    case ShapeStatementElementSet: {
        TokenNode* set = op->partner->next;
        TokenNode* source = set->next;
        int32_t* to = StoredElementAt(cx, start, op->next);
        int32_t* from = to ? ShapeInteger(cx, source) : nullptr;
        if (!from)
            return false;
        SetNumber(to, set->code, *from);
        return ShapeEnd(cx, source->next, position);
    }
    default: return false; // the member shapes: MemberStatement, out of line
    }
}

} // namespace
