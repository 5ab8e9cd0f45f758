// The integer path of the compiled form. Most runs meet integers only: no
// byte, no float, nothing fresh. Each node therefore also has a shape chosen
// once (Specialize) by which it computes an integer with the operator
// decided, the operands read in place and no byte tracking. Anything else
// (a byte, another type, a missing element, a refused divisor) gives up; the
// code has no effect until its last step, so the general nodes then run it
// from its root.
#pragma once

#include "core/eval/CompiledUnit.h"

namespace compiled {

enum FastKind : uint8_t {
    FastNone, // no integer shape: the unit does not take this path
    FastConstant,
    FastSlot,     // a local slot or an argument
    FastVariable, // a global
    FastElement,
    FastMember,
    FastAdd,
    FastSub,
    FastMul,
    FastDiv,
    FastMod,
    FastShl,
    FastShr,
    FastBitAnd,
    FastBitOr,
    FastBitXor,
    FastEq,
    FastNe,
    FastLt,
    FastLe,
    FastGt,
    FastGe,
    FastAnd,
    FastOr,
    FastNot,
    FastBitNot,
    FastNegate,
    FastLeft,  // gives `a` unchanged on this path (`x + 0`, `x * 1`, `+x`)
    FastRight, // gives `b` unchanged (`0 + x`, `1 * x`)
    // An element whose use takes a string's byte as the number it holds
    // (a comparison, a truth, an index, beside an integer): a stored
    // integer or byte element.
    FastElementNumber,
};

// A statement's steps beside the binary shapes (Unit::fastStep).
constexpr uint8_t StepAssign = FastNone;
constexpr uint8_t StepAddConstant = FastConstant;

// The integer held by local slot or argument `slot`, when there is one.
[[gnu::always_inline]] inline int32_t* SlotInteger(InterpContext* cx, int32_t slot) {
    Value* value = ExistingLocal(cx->locals, slot);
    return value ? IntegerSlot(value) : nullptr;
}

bool Fast(const Node* nodes, const Node& node, InterpContext* cx, int32_t* out);
bool FastLeaves(const Node* nodes, const Node& node, InterpContext* cx, int32_t* out);

// Deeper code on the integer path, as a list of steps (WriteProgram).
bool RunProgram(const Node* nodes, const Node& root, InterpContext* cx, int32_t* out);

// An operand with a constant or a local slot read in place, anything else
// by a call: the index of an element or member.
[[gnu::always_inline]] inline bool ShallowOperand(const Node* nodes, uint16_t at, InterpContext* cx,
                                                  int32_t* out) {
    const Node& node = nodes[at];
    if (node.fast == FastConstant) {
        *out = node.slot;
        return true;
    }
    if (node.fast == FastSlot) {
        int32_t* slot = SlotInteger(cx, node.slot);
        if (!slot)
            return false;
        *out = *slot;
        return true;
    }
    if (node.fastLeaves)
        return FastLeaves(nodes, node, cx, out);
    return Fast(nodes, node, cx, out);
}

// The stored integer element that an element node names (ElementSlot with
// an integer index).
[[gnu::always_inline]] inline int32_t* FastElementSlot(const Node* nodes, const Node& node,
                                                       InterpContext* cx) {
    Value* array = VariableOf(nodes[node.a], cx);
    if (!array || !array->IsLvalue() || array->IsElement())
        return nullptr;
    int32_t index;
    if (!ShallowOperand(nodes, node.fastB, cx, &index))
        return nullptr;
    return StoredIntegerElement(array, index);
}

// The number of the stored integer or byte element that an element node
// names (FastElementNumber).
[[gnu::always_inline]] inline bool FastElementNumberOf(const Node* nodes, const Node& node,
                                                       InterpContext* cx, int32_t* out) {
    Value* array = VariableOf(nodes[node.a], cx);
    if (!array || !array->IsLvalue() || array->IsElement())
        return false;
    int32_t index;
    if (!ShallowOperand(nodes, node.fastB, cx, &index))
        return false;
    if (int32_t* slot = StoredIntegerElement(array, index)) [[likely]] {
        *out = *slot;
        return true;
    }
    DataBlock* block = array->block;
    if (block->type != TypeByte || block->dimensions != 1)
        return false;
    int64_t offset = StoredSlotOffset(block, array->position, index);
    if (offset < 0)
        return false;
    *out = static_cast<const uint8_t*>(block->storage.elements)[offset];
    return true;
}

// The existing member that a member node names (MemberOf, the index of a
// stored structure element read on this path).
[[gnu::always_inline]] inline Value* FastMemberOf(const Node* nodes, const Node& node,
                                                  InterpContext* cx) {
    if (node.kind != NodeElementMember)
        return MemberOf(nodes, node, cx);
    Value* array = VariableOf(nodes[node.a], cx);
    if (!array || !array->IsLvalue() || array->IsElement())
        return nullptr;
    int32_t index;
    if (!ShallowOperand(nodes, node.fastB, cx, &index))
        return nullptr;
    MemberList* members = StoredElementMembers(array, index);
    return members ? CachedMember(members, node.name, node.memberCache) : nullptr;
}

[[gnu::always_inline]] inline bool Read(int32_t* slot, int32_t* out) {
    if (!slot)
        return false;
    *out = *slot;
    return true;
}

// An operand on this path: constants, local slots, elements and members
// read in place, deeper code by a call.
[[gnu::always_inline]] inline bool OperandNumber(const Node* nodes, uint16_t at, InterpContext* cx,
                                                 int32_t* out) {
    const Node& node = nodes[at];
    if (node.fast == FastElement)
        return Read(FastElementSlot(nodes, node, cx), out);
    if (node.fast == FastElementNumber)
        return FastElementNumberOf(nodes, node, cx, out);
    if (node.fast == FastMember) {
        Value* member = FastMemberOf(nodes, node, cx);
        return member && Read(IntegerSlot(member), out);
    }
    return ShallowOperand(nodes, at, cx, out);
}

// OperandNumber for a node read alone, outside the operator whose use
// lets it take a byte as its number: there it gives integers only.
[[gnu::always_inline]] inline bool FastOperand(const Node* nodes, uint16_t at, InterpContext* cx,
                                               int32_t* out) {
    const Node& node = nodes[at];
    if (node.fastByte) [[unlikely]]
        return node.kind == NodeElement && Read(FastElementSlot(nodes, node, cx), out);
    return OperandNumber(nodes, at, cx, out);
}

// A binary operator's whole-number result, as WholeResult gives it; false
// for a divisor that the general path must refuse or treat apart.
[[gnu::always_inline]] inline bool Arith(uint8_t kind, int32_t a, int32_t b, int32_t* out) {
    uint32_t ua = static_cast<uint32_t>(a);
    uint32_t ub = static_cast<uint32_t>(b);
    uint32_t answer;
    switch (kind) {
    case FastAdd: answer = ua + ub; break;
    case FastSub: answer = ua - ub; break;
    case FastMul: answer = ua * ub; break;
    case FastShl: answer = ua << (ub & 31); break;
    case FastShr: answer = ua >> (ub & 31); break;
    case FastBitAnd: answer = ua & ub; break;
    case FastBitOr: answer = ua | ub; break;
    case FastBitXor: answer = ua ^ ub; break;
    case FastEq: answer = a == b; break;
    case FastNe: answer = a != b; break;
    case FastLt: answer = a < b; break;
    case FastLe: answer = a <= b; break;
    case FastGt: answer = a > b; break;
    case FastGe: answer = a >= b; break;
    case FastDiv:
    case FastMod:
        if (b == 0 || b == -1)
            return false;
        answer = static_cast<uint32_t>(kind == FastDiv ? a / b : a % b);
        break;
    default: return false;
    }
    *out = static_cast<int32_t>(answer);
    return true;
}

// A constant or a local slot, read.
[[gnu::always_inline]] inline bool Leaf(const Node& node, InterpContext* cx, int32_t* out) {
    if (node.fast == FastConstant) {
        *out = node.slot;
        return true;
    }
    return Read(SlotInteger(cx, node.slot), out);
}

// Inlined where the compiler optimises. A build that does not keeps them
// calls: inlined there, their locals would all stay in the frames of the
// flow form's runners, which deep recursion stacks up.
#if defined(__OPTIMIZE__)
#define ORVAN_HOT_INLINE [[gnu::always_inline]] inline
#else
#define ORVAN_HOT_INLINE inline
#endif

// A root of one operator or ! on an element or member and a leaf (`a[i] >
// 8`, `!flags[i]`), the operands read in place; deeper code by Fast.
ORVAN_HOT_INLINE bool OperatorNumber(const Node* nodes, const Node& root, InterpContext* cx,
                                     int32_t* out) {
    int32_t a;
    if (root.fast >= FastAdd && root.fast <= FastGe) {
        int32_t b;
        return OperandNumber(nodes, root.fastA, cx, &a) &&
               ShallowOperand(nodes, root.fastB, cx, &b) && Arith(root.fast, a, b, out);
    }
    if (root.fast == FastNot) {
        if (!OperandNumber(nodes, root.fastA, cx, &a))
            return false;
        *out = a == 0;
        return true;
    }
    return Fast(nodes, root, cx, out);
}

// The number of the unit's code on the integer path.
[[gnu::always_inline]] inline bool UnitNumber(const Unit* unit, InterpContext* cx, int32_t* out) {
    const Node* nodes = unit->nodes;
    const Node& root = nodes[unit->fastRoot];
    if (root.fast == FastConstant) {
        *out = root.slot;
        return true;
    }
    if (root.fast == FastSlot)
        return Read(SlotInteger(cx, root.slot), out);
    if (root.fastLeaves) {
        // Two constants or local slots (`j < n`, `j & 7`), read in place.
        int32_t a;
        int32_t b;
        return Leaf(nodes[root.fastA], cx, &a) && Leaf(nodes[root.fastB], cx, &b) &&
               Arith(root.fast, a, b, out);
    }
    if (root.fastSteps)
        return RunProgram(nodes, root, cx, out);
    return OperatorNumber(nodes, root, cx, out);
}

// The root's integer: by the integer path when the unit has it, else by
// the general nodes (`integer`: a byte is refused, as for a value that
// keeps its type; else a byte is taken as its number).
[[gnu::always_inline]] inline bool RootNumber(const Unit* unit, InterpContext* cx, int32_t* out,
                                              bool integer) {
    if (unit->fast && UnitNumber(unit, cx, out)) [[likely]]
        return true;
    return integer ? IntegerOperand(unit->nodes, unit->root, cx, out)
                   : NumberOperand(unit->nodes, unit->root, cx, out);
}

// RunStatement by the integer path: false with nothing done when it meets
// anything else (RunStatement then runs it).
[[gnu::always_inline]] inline bool FastStatement(const Unit* unit, InterpContext* cx) {
    const Node* nodes = unit->nodes;
    const Node& target = nodes[unit->target];
    int32_t* to;
    if (target.fast == FastSlot) {
        Value* variable = ExistingLocal(cx->locals, target.slot);
        if (!variable || !variable->IsLvalue())
            return false;
        to = IntegerSlot(variable);
    } else if (target.fast == FastVariable) {
        Value* variable = VariableOf(target, cx);
        if (!variable || !variable->IsLvalue())
            return false;
        to = IntegerSlot(variable);
    } else if (target.fast == FastElement) {
        to = FastElementSlot(nodes, target, cx);
    } else if (target.fast == FastMember) {
        Value* member = FastMemberOf(nodes, target, cx);
        to = member && member->IsLvalue() ? IntegerSlot(member) : nullptr;
    } else {
        return false;
    }
    if (!to)
        return false;
    int32_t number;
    if (unit->fastStep == StepAddConstant) {
        number = static_cast<int32_t>(static_cast<uint32_t>(*to) +
                                      static_cast<uint32_t>(unit->fastConstant));
    } else if (unit->fastStep == StepAssign) {
        if (!UnitNumber(unit, cx, &number))
            return false;
    } else {
        int32_t source;
        if (!UnitNumber(unit, cx, &source) || !Arith(unit->fastStep, *to, source, &number))
            return false;
    }
    *to = number;
    return true;
}

// Compiling for the integer path (CompiledBuild calls these once a unit's
// nodes are made): the shape of every node, a statement's step, and the
// program of deeper code.
void Specialize(Unit* unit);
void SpecializeStatement(Unit* unit);
void WriteProgram(Unit* unit);

} // namespace compiled
