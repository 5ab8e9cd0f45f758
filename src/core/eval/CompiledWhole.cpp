#include "core/eval/CompiledInteger.h"
#include "core/eval/CompiledUnit.h"

#include "core/eval/Expression.h"
#include "core/eval/Stepping.h"

namespace compiled {

[[gnu::noinline]] bool ByteScalar(Value* value, int32_t* out, bool* byte) {
    const DataBlock* block = value->block;
    if (value->IsElement() || block->type != TypeByte || block->dimensions != 0)
        return false;
    *out = block->storage.byteValue;
    *byte = true;
    return true;
}

bool GiveFreshNumber(Value* variable, int32_t number) {
    DataBlock* block = variable->block;
    if (block->type != TypeUndefined || block->dimensions != 0 || variable->IsElement())
        return false;
    block->type = TypeInteger;
    block->elementSize = ElementSizeOf(TypeInteger);
    block->storage.floatValue = 0;
    block->storage.intValue = number;
    return true;
}

int32_t* ElementSlot(const Node* nodes, const Node& node, InterpContext* cx) {
    Value* array = VariableOf(nodes[node.a], cx);
    if (!array || !array->IsLvalue() || array->IsElement())
        return nullptr;
    int32_t index;
    if (!NumberOperand(nodes, node.b, cx, &index))
        return nullptr;
    return StoredIntegerElement(array, index);
}

// A stored byte of a one-dimensional byte array variable; false for
// anything else.
[[gnu::noinline]] bool ByteElement(const Node* nodes, const Node& node, InterpContext* cx,
                                   int32_t* out) {
    Value* array = VariableOf(nodes[node.a], cx);
    if (!array || !array->IsLvalue() || array->IsElement())
        return false;
    DataBlock* block = array->block;
    int32_t index;
    if (block->dimensions != 1 || block->type != TypeByte ||
        !NumberOperand(nodes, node.b, cx, &index))
        return false;
    int64_t offset = StoredSlotOffset(block, array->position, index);
    if (offset < 0)
        return false;
    *out = static_cast<const uint8_t*>(block->storage.elements)[offset];
    return true;
}

[[gnu::noinline]] Value* MemberOf(const Node* nodes, const Node& node, InterpContext* cx) {
    Value* value = VariableOf(nodes[node.a], cx);
    if (!value || !value->IsLvalue())
        return nullptr;
    if (node.kind == NodeElementMember) {
        int32_t index;
        if (value->IsElement() || !NumberOperand(nodes, node.b, cx, &index))
            return nullptr;
        MemberList* members = StoredElementMembers(value, index);
        return members ? CachedMember(members, node.name, node.memberCache) : nullptr;
    }
    if (!IsStructureScalar(value))
        return nullptr;
    DataBlock* block = value->block;
    MemberList* members =
        !value->IsElement() && block->dimensions == 0 ? block->storage.members : MembersOf(value);
    return members ? CachedMember(members, node.name, node.memberCache) : nullptr;
}

// A binary operator on two bytes, as Compute does it: arithmetic and the
// bitwise operators wrap to a byte, division is unsigned, a comparison
// gives an integer.
[[gnu::noinline]] bool ByteResult(TokenCode code, int32_t a, int32_t b, int32_t* out, bool* byte) {
    int32_t number;
    if (!WholeResult(code, a, b, &number))
        return false;
    bool comparison = PrecedenceClass(code) == PrecedenceClass(TOK_EQ) ||
                      PrecedenceClass(code) == PrecedenceClass(TOK_LT);
    *byte = !comparison;
    *out = comparison ? number : number & 0xFF;
    return true;
}

// The whole number that node `at` computes, exactly as the walk computes it
// for whole-number operands; false, with nothing changed, for any other
// value.
bool Whole(const Node* nodes, uint16_t at, InterpContext* cx, int32_t* out, bool* byte) {
    const Node& node = nodes[at];
    *byte = false;
    switch (node.kind) {
    case NodeConstant: *out = node.slot; return true;
    case NodeGlobal:
    case NodeLocal: {
        Value* value = VariableOf(node, cx);
        int32_t* slot = value ? IntegerSlot(value) : nullptr;
        if (!slot)
            return value && ByteScalar(value, out, byte);
        *out = *slot;
        return true;
    }
    case NodeElement: {
        // A string's byte: its index is computed once, not first for an
        // integer element that is not there.
        Value* array = VariableOf(nodes[node.a], cx);
        if (array && array->block->type == TypeByte)
            return *byte = ByteElement(nodes, node, cx, out);
        int32_t* slot = ElementSlot(nodes, node, cx);
        if (!slot)
            return *byte = ByteElement(nodes, node, cx, out);
        *out = *slot;
        return true;
    }
    case NodeMember:
    case NodeElementMember: {
        Value* member = MemberOf(nodes, node, cx);
        int32_t* slot = member ? IntegerSlot(member) : nullptr;
        if (!slot)
            return false;
        *out = *slot;
        return true;
    }
    case NodeBinary: {
        int32_t a;
        int32_t b;
        bool byteA;
        bool byteB;
        if (!Operand(nodes, node.a, cx, &a, &byteA) || !Operand(nodes, node.b, cx, &b, &byteB))
            return false;
        if (byteA && byteB)
            return ByteResult(node.op, a, b, out, byte);
        // A byte beside an integer is read as the integer it holds.
        return WholeResult(node.op, a, b, out);
    }
    case NodeAnd:
    case NodeOr: {
        int32_t a;
        if (!NumberOperand(nodes, node.a, cx, &a))
            return false;
        if ((a != 0) == (node.kind == NodeOr)) {
            *out = a != 0;
            return true;
        }
        int32_t b;
        if (!NumberOperand(nodes, node.b, cx, &b))
            return false;
        *out = b != 0;
        return true;
    }
    case NodePrefix: {
        int32_t a;
        bool byteA;
        if (!Operand(nodes, node.a, cx, &a, &byteA))
            return false;
        uint32_t number = static_cast<uint32_t>(a);
        uint32_t result = node.op == TOK_NOT       ? uint32_t(number == 0)
                          : node.op == TOK_BIT_NOT ? ~number
                          : node.op == TOK_MINUS   ? 0u - number
                                                   : number;
        // ! gives an integer; the others keep a byte a byte.
        *byte = byteA && node.op != TOK_NOT;
        *out = static_cast<int32_t>(*byte ? result & 0xFF : result);
        return true;
    }
    case NodeCall: return false; // CallValue calls
    case NodePostfix: {
        // The number before the step; RunStatement steps once all ran.
        Value* value = VariableOf(nodes[node.a], cx);
        int32_t* slot = value ? IntegerSlot(value) : nullptr;
        if (!slot)
            return false;
        *out = *slot;
        return true;
    }
    }
    return false;
}

// `v = E` for a fresh variable v, which becomes a whole number as Assign
// makes it one.
[[gnu::noinline]] bool GiveFresh(const Unit* unit, Value* variable, InterpContext* cx) {
    int32_t number;
    // The integer path first: a call's locals start fresh, and their first
    // assignment is mostly of integers.
    bool fast = unit->fast && unit->fastStep == StepAssign && !unit->fastRootNumber &&
                UnitNumber(unit, cx, &number);
    return (fast || IntegerOperand(unit->nodes, unit->root, cx, &number)) &&
           GiveFreshNumber(variable, number);
}

// The new number of a statement's target that holds `*to`; false when the
// source is no whole number or the operator refuses it.
[[gnu::always_inline]] inline bool NewNumber(const Unit* unit, InterpContext* cx, int32_t* to,
                                             int32_t* number) {
    switch (unit->op) {
    case TOK_INC: *number = static_cast<int32_t>(static_cast<uint32_t>(*to) + 1u); return true;
    case TOK_DEC: *number = static_cast<int32_t>(static_cast<uint32_t>(*to) - 1u); return true;
    case TOK_ASSIGN: return NumberOperand(unit->nodes, unit->root, cx, number);
    default: {
        int32_t source;
        return NumberOperand(unit->nodes, unit->root, cx, &source) &&
               WholeResult(unit->plain, *to, source, number);
    }
    }
}

[[gnu::always_inline]] inline bool Assigned(const Unit* unit, InterpContext* cx);

// A statement with postfix steps. The walk steps each variable as it reads
// it; here they step after the rest has run, which gives the same values
// only when no other operand names a stepped variable: a parameter may be
// bound to another variable or an element, so that is checked on the
// values themselves.
[[gnu::noinline]] bool RunStepping(const Unit* unit, InterpContext* cx) {
    const Node* nodes = unit->nodes;
    int32_t* slots[MostSteps];
    size_t steps = 0;
    for (uint16_t at = 0; at < unit->count; ++at) {
        if (nodes[at].kind != NodePostfix)
            continue;
        Value* stepped = VariableOf(nodes[nodes[at].a], cx);
        int32_t* slot = stepped && stepped->IsLvalue() && !stepped->IsElement()
                            ? IntegerSlot(stepped)
                            : nullptr;
        if (!slot)
            return false;
        for (size_t other = 0; other < steps; ++other) {
            if (slots[other] == slot)
                return false;
        }
        slots[steps++] = slot;
    }
    for (uint16_t at = 0; at < unit->count; ++at) {
        if (!nodes[at].readsScalar)
            continue;
        Value* value = VariableOf(nodes[at], cx);
        int32_t* slot = value ? IntegerSlot(value) : nullptr;
        for (size_t other = 0; slot && other < steps; ++other) {
            if (slots[other] == slot)
                return false;
        }
    }
    if (!Assigned(unit, cx))
        return false;
    for (uint16_t at = 0, step = 0; at < unit->count; ++at) {
        if (nodes[at].kind != NodePostfix)
            continue;
        int32_t delta = nodes[at].op == TOK_INC ? 1 : -1;
        int32_t* slot = slots[step++];
        *slot = static_cast<int32_t>(static_cast<uint32_t>(*slot) + static_cast<uint32_t>(delta));
    }
    return true;
}

bool RunStatement(const Unit* unit, InterpContext* cx) {
    if (unit->steps) [[unlikely]]
        return RunStepping(unit, cx);
    return Assigned(unit, cx);
}

[[gnu::always_inline]] inline bool Assigned(const Unit* unit, InterpContext* cx) {
    const Node* nodes = unit->nodes;
    const Node& target = nodes[unit->target];
    int32_t* to;
    if (target.kind == NodeElement) {
        to = ElementSlot(nodes, target, cx);
    } else if (target.kind == NodeMember || target.kind == NodeElementMember) {
        Value* member = MemberOf(nodes, target, cx);
        to = member && member->IsLvalue() ? IntegerSlot(member) : nullptr;
    } else {
        Value* variable = VariableOf(target, cx);
        if (!variable || !variable->IsLvalue())
            return false;
        to = IntegerSlot(variable);
        if (!to)
            return unit->op == TOK_ASSIGN && GiveFresh(unit, variable, cx);
    }
    int32_t number;
    if (!to || !NewNumber(unit, cx, to, &number))
        return false;
    *to = number;
    return true;
}

} // namespace compiled
