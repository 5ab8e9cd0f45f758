#include "core/eval/CompiledCalls.h"

#include "core/eval/Call.h"
#include "core/eval/CompiledInteger.h"
#include "core/eval/Errors.h"
#include "core/eval/Expression.h"
#include "core/eval/Result.h"
#include "core/eval/StackCheck.h"
#include "core/eval/Stepping.h"

namespace compiled {

// Puts the operand on top of the arena (the current frame), as the walk's
// stack would hold it; the frame takes it over.
void PushOperand(const Item& operand) {
    if (operand.whole)
        evalArena.Push() =
            EvalEntry{TOK_VALUE, Ownership::Owned, NewIntValue(operand.number), nullptr};
    else
        evalArena.Push() = operand.entry;
}

// An owned integer temporary that nobody else sees, which may take a result
// in place of a new value.
[[gnu::always_inline]] inline bool PrivateInteger(const Item& operand) {
    return !operand.whole && operand.entry.ownership == Ownership::Owned &&
           IsPrivateInteger(operand.entry.value);
}

inline Got NodeValue(const Node* nodes, uint16_t at, InterpContext* cx, bool* ran, Item* out);

// A float scalar of its own, or an integer: its number as Compute reads it.
bool RealOf(const Item& item, double* number, bool* real) {
    *real = false;
    if (item.whole) {
        *number = item.number;
        return true;
    }
    Value* value = item.entry.value;
    if (!value)
        return false;
    if (int32_t* slot = IntegerSlot(value)) {
        *number = *slot;
        return true;
    }
    const DataBlock* block = value->block;
    if (value->IsElement() || block->type != TypeFloat || block->dimensions != 0)
        return false;
    *number = block->storage.floatValue;
    *real = true;
    return true;
}

// A binary operator on numbers of which at least one is a float, as
// Compute does it: + - * / in doubles (a zero divisor is the general
// path's error), a comparison an integer by the order of the two doubles.
// False for anything else (% refuses floats: the general path raises).
bool RealResult(TokenCode code, const Item& a, const Item& b, double* real, int32_t* truth) {
    double x;
    double y;
    bool realA;
    bool realB;
    if (!RealOf(a, &x, &realA) || !RealOf(b, &y, &realB) || !(realA || realB))
        return false;
    int32_t order = x < y ? -1 : x > y ? 1 : 0;
    switch (code) {
    case TOK_ADD: *real = x + y; return true;
    case TOK_SUB: *real = x - y; return true;
    case TOK_MUL: *real = x * y; return true;
    case TOK_DIV:
        if (y == 0.0)
            return false;
        *real = x / y;
        return true;
    case TOK_EQ: *truth = order == 0; return true;
    case TOK_NE: *truth = order != 0; return true;
    case TOK_LT: *truth = order < 0; return true;
    case TOK_LE: *truth = order <= 0; return true;
    case TOK_GT: *truth = order > 0; return true;
    case TOK_GE: *truth = order >= 0; return true;
    default: return false;
    }
}

// The walk's operator on the entries on `stack` (the operator between two
// values, or before one), its value taken into `out`.
Got Apply(InterpContext* cx, EvalStack& stack, TokenNode* after, Item* out) {
    cx->errorToken = after;
    if (!ApplyOperator(cx, stack)) {
        RaiseError(cx, ErrorNumber::None);
        return GotFailed;
    }
    SetEntry(out, stack.Take());
    return GotDone;
}

Got WalkLeaf(const Node& node, InterpContext* cx, Item* out) {
    if (node.kind == NodeGlobal) {
        // A global or literal: the token's own value, as the walk pushes it.
        SetEntry(out, EvalEntry{TOK_VALUE, Ownership::Token, node.value, node.token});
        return GotDone;
    }
    if (node.kind == NodeLocal) {
        cx->errorToken = node.token;
        Value* local = ExistingLocal(cx->locals, node.slot);
        if (!local && !(local = LocalSlot(cx, node.slot)))
            return GotFailed;
        if (!RoomForBinding(local)) [[unlikely]] {
            RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
            return GotFailed;
        }
        PinValue(local);
        SetEntry(out, EvalEntry{TOK_VALUE, Ownership::Borrowed, local, nullptr});
        return GotDone;
    }
    EvalStack stack;
    stack.PushOperator(TOK_NOT);
    TokenNode* at = node.token;
    cx->errorToken = at;
    bool produced = false;
    if (!Evaluate(cx, stack, &at, nullptr, &produced, true, false, false) || !produced) {
        RaiseIfNormal(cx, ErrorNumber::ExpressionNotEvaluated);
        return GotFailed;
    }
    SetEntry(out, stack.Take());
    return GotDone;
}

// The variable to the left of an operator whose right operand calls, as the
// walk pushes it: its value is read only when the operator applies.
Got Reference(const Node& node, InterpContext* cx, bool ran, Item* out) {
    if (ran)
        return WalkLeaf(node, cx, out);
    if (node.kind == NodeGlobal) {
        SetEntry(out, EvalEntry{TOK_VALUE, Ownership::Token, node.value, node.token});
        return GotDone;
    }
    Value* local = ExistingLocal(cx->locals, node.slot);
    if (!local || !RoomForBinding(local))
        return GotNothing; // the walk makes it, or raises
    PinValue(local);
    SetEntry(out, EvalEntry{TOK_VALUE, Ownership::Borrowed, local, nullptr});
    return GotDone;
}

Got CallNode(const Node& node, InterpContext* cx, bool* ran, Item* out) {
    *ran = true;
    cx->errorToken = node.token;
    if (StackTooLow()) [[unlikely]] {
        RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
        return GotFailed;
    }
    EvalEntry entry;
    if (!CallOperandEntry(cx, node.token, &entry))
        return GotFailed;
    cx->errorToken = node.after;
    SetEntry(out, entry);
    return GotDone;
}

// A variable on the right of an operator, once a call has run, holding an
// integer: the number the walk reads from it as the operator applies,
// which follows at once. False for anything else (the walk's operand then).
[[gnu::always_inline]] inline bool ReadInteger(const Node& node, InterpContext* cx, Item* out) {
    if (node.kind != NodeLocal && node.kind != NodeGlobal)
        return false;
    Value* value = VariableOf(node, cx);
    int32_t* slot =
        value && value->IsLvalue() && RoomForBinding(value) ? IntegerSlot(value) : nullptr;
    if (!slot)
        return false;
    SetWhole(out, *slot);
    return true;
}

Got Binary(const Node* nodes, const Node& node, InterpContext* cx, bool* ran, Item* out) {
    Item a;
    const Node& left = nodes[node.a];
    Got got = node.deferLeft          ? Reference(left, cx, *ran, &a)
              : left.kind == NodeCall ? CallNode(left, cx, ran, &a)
                                      : CallValue(nodes, node.a, cx, ran, &a);
    if (got != GotDone)
        return got;
    Item b;
    const Node& right = nodes[node.b];
    got = right.kind == NodeCall               ? CallNode(right, cx, ran, &b)
          : *ran && ReadInteger(right, cx, &b) ? GotDone
                                               : CallValue(nodes, node.b, cx, ran, &b);
    if (got != GotDone) {
        Drop(a);
        return got;
    }
    int32_t x;
    int32_t y;
    int32_t number = 0;
    if (WholeOf(a, &x) && WholeOf(b, &y) && WholeResult(node.op, x, y, &number)) {
        // A returned integer takes the result in place.
        if (PrivateInteger(a)) {
            a.entry.value->block->storage.intValue = number;
            Drop(b);
            *out = a;
        } else if (PrivateInteger(b)) {
            b.entry.value->block->storage.intValue = number;
            Drop(a);
            *out = b;
        } else {
            Drop(a);
            Drop(b);
            SetWhole(out, number);
        }
        return GotDone;
    }
    double real = 0;
    if (RealResult(node.op, a, b, &real, &number)) {
        Drop(a);
        Drop(b);
        if (PrecedenceClass(node.op) == PrecedenceClass(TOK_EQ) ||
            PrecedenceClass(node.op) == PrecedenceClass(TOK_LT))
            SetWhole(out, number);
        else
            SetEntry(out, EvalEntry{TOK_VALUE, Ownership::Owned, NewFloatValue(real), nullptr});
        return GotDone;
    }
    EvalStack stack;
    PushOperand(a);
    stack.PushToken(node.token);
    PushOperand(b);
    return Apply(cx, stack, node.after, out);
}

bool TruthOfOperand(const Item& operand, InterpContext* cx, TokenNode* token, bool* truth) {
    int32_t number;
    if (WholeOf(operand, &number)) {
        *truth = number != 0;
        return true;
    }
    cx->errorToken = token;
    return Truth(operand.entry.value, cx, truth);
}

Got Logical(const Node* nodes, const Node& node, InterpContext* cx, bool* ran, Item* out) {
    Item a;
    Got got = CallValue(nodes, node.a, cx, ran, &a);
    if (got != GotDone)
        return got;
    bool truth = false;
    bool known = TruthOfOperand(a, cx, node.token, &truth);
    Drop(a);
    if (!known)
        return GotFailed;
    if (truth != (node.kind == NodeOr)) {
        Item b;
        got = CallValue(nodes, node.b, cx, ran, &b);
        if (got != GotDone)
            return got;
        known = TruthOfOperand(b, cx, node.after, &truth);
        Drop(b);
        if (!known)
            return GotFailed;
    }
    SetWhole(out, truth ? 1 : 0);
    return GotDone;
}

Got PrefixValue(const Node* nodes, const Node& node, InterpContext* cx, bool* ran, Item* out) {
    Item a;
    Got got = CallValue(nodes, node.a, cx, ran, &a);
    if (got != GotDone)
        return got;
    int32_t number;
    if (WholeOf(a, &number)) {
        uint32_t value = static_cast<uint32_t>(number);
        uint32_t result = node.op == TOK_NOT       ? uint32_t(value == 0)
                          : node.op == TOK_BIT_NOT ? ~value
                          : node.op == TOK_MINUS   ? 0u - value
                                                   : value;
        Drop(a);
        SetWhole(out, static_cast<int32_t>(result));
        return GotDone;
    }
    EvalStack stack;
    stack.PushToken(node.token);
    PushOperand(a);
    return Apply(cx, stack, node.after, out);
}

Got CallValue(const Node* nodes, uint16_t at, InterpContext* cx, bool* ran, Item* out) {
    const Node& node = nodes[at];
    // Once a call ran a variable is taken as the walk takes it, borrowed:
    // its number is read from it where one is needed.
    bool variable = node.kind == NodeLocal || node.kind == NodeGlobal;
    if (!node.calls && !(*ran && variable)) {
        int32_t number;
        bool byte;
        // The integer path first, as for code without calls.
        if (node.fast != FastNone && FastOperand(nodes, at, cx, &number)) {
            SetWhole(out, number);
            return GotDone;
        }
        if (Whole(nodes, at, cx, &number, &byte) && !byte) {
            SetWhole(out, number);
            return GotDone;
        }
        if (!*ran)
            return GotNothing;
    }
    return NodeValue(nodes, at, cx, ran, out);
}

// CallValue without the whole-number try first: for code whose whole-number
// form has just failed, every node completed as the walk would.
[[gnu::always_inline]] inline Got NodeValue(const Node* nodes, uint16_t at, InterpContext* cx,
                                            bool* ran, Item* out) {
    const Node& node = nodes[at];
    switch (node.kind) {
    case NodeConstant: SetWhole(out, node.slot); return GotDone;
    case NodeGlobal:
    case NodeLocal:
    case NodeElement:
    case NodeMember:
    case NodeElementMember: return WalkLeaf(node, cx, out);
    case NodeCall: return CallNode(node, cx, ran, out);
    case NodeBinary: return Binary(nodes, node, cx, ran, out);
    case NodeAnd:
    case NodeOr: return Logical(nodes, node, cx, ran, out);
    case NodePrefix: return PrefixValue(nodes, node, cx, ran, out);
    case NodePostfix: break; // never in code that runs node by node
    }
    return GotFailed;
}

Got UnitValue(const Unit* unit, InterpContext* cx, Item* out) {
    bool ran = !unit->calls; // without calls: the whole-number form did not run
    return (unit->calls ? CallValue : NodeValue)(unit->nodes, unit->root, cx, &ran, out);
}

Got RunCallStatement(const Unit* unit, InterpContext* cx, bool ran) {
    const Node* nodes = unit->nodes;
    const Node* target = unit->target == NoNode ? nullptr : &nodes[unit->target];
    if (target && target->kind == NodeLocal) {
        Value* local = ExistingLocal(cx->locals, target->slot);
        if (local && !RoomForBinding(local))
            return GotNothing; // the walk raises as it pushes the variable
    }
    Item source;
    const Node& root = nodes[unit->root];
    Got got = root.kind == NodeCall ? CallNode(root, cx, &ran, &source)
              : unit->calls         ? CallValue(nodes, unit->root, cx, &ran, &source)
                                    : NodeValue(nodes, unit->root, cx, &ran, &source);
    if (got != GotDone || !target) {
        if (got == GotDone)
            Drop(source);
        return got;
    }
    Value* variable = target->value;
    if (target->kind == NodeLocal) {
        variable = ExistingLocal(cx->locals, target->slot);
        if (!variable) {
            cx->errorToken = target->token;
            variable = LocalSlot(cx, target->slot);
            if (!variable) {
                Drop(source);
                return GotFailed;
            }
        }
    }
    int32_t* to = variable->IsLvalue() ? IntegerSlot(variable) : nullptr;
    int32_t from;
    if (WholeOf(source, &from)) {
        int32_t number = from;
        if (to && (unit->op == TOK_ASSIGN || WholeResult(unit->plain, *to, from, &number))) {
            *to = number;
            Drop(source);
            return GotDone;
        }
        if (!to && unit->op == TOK_ASSIGN && variable->IsLvalue() &&
            GiveFreshNumber(variable, from)) {
            Drop(source);
            return GotDone;
        }
    }
    EvalStack stack;
    if (target->kind == NodeLocal) {
        if (!RoomForBinding(variable)) [[unlikely]] {
            Drop(source);
            RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
            return GotFailed;
        }
        stack.PushValue(variable, Ownership::Borrowed);
    } else {
        stack.PushToken(target->token);
    }
    stack.PushToken(unit->opToken);
    PushOperand(source);
    Item result;
    got = Apply(cx, stack, unit->end, &result);
    if (got == GotDone)
        Drop(result);
    return got;
}

bool ReturnOperand(InterpContext* cx, const Item& operand) {
    if (operand.whole)
        return SetResult(cx, NewIntValue(operand.number), ResultKind::New);
    const EvalEntry& entry = operand.entry;
    Value* value = entry.value;
    if (!value->IsLvalue() && !value->isLiteralText && entry.ownership == Ownership::Owned)
        return SetResult(cx, value, ResultKind::New);
    bool ok;
    if (value->isLiteralText) {
        // The caller gets a string of its own, never the literal.
        Value* text = NewValue(TypeUndefined, 0);
        ok = AssignText(text, cx, value);
        if (ok)
            SetResult(cx, text, ResultKind::New);
        else
            ReleaseValue(text);
    } else {
        ok = SetResult(cx, value, ResultKind::Copy);
    }
    Drop(operand);
    return ok;
}

} // namespace compiled
