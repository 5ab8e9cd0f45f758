#include "core/eval/Compiled.h"

#include "base/Memory.h"
#include "core/eval/Call.h"
#include "core/eval/Errors.h"
#include "core/eval/EvalStack.h"
#include "core/eval/Expression.h"
#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Result.h"
#include "core/eval/ShortCuts.h"
#include "core/eval/StackCheck.h"
#include "core/eval/Stepping.h"
#include "core/eval/Value.h"
#include "core/eval/WholeSlots.h"
#include "core/frontend/TokenNode.h"

#include <cstring>
#include <new>
#include <vector>

#ifndef ORVAN_COMPILED
#define ORVAN_COMPILED ORVAN_SHORTCUTS
#endif

namespace {

constexpr bool CompiledOn = ORVAN_COMPILED != 0;

enum NodeKind : uint8_t {
    NodeConstant,      // a whole-number literal: `slot` (literals never change)
    NodeGlobal,        // a global or another literal: `value`
    NodeLocal,         // the local or parameter `slot`
    NodeElement,       // the stored element `b` of the variable `a`
    NodeMember,        // the existing member `name` of the structure variable `a`
    NodeElementMember, // the existing member `name` of the stored element `b` of `a`
    NodeBinary,        // `op` on `a` and `b`, | to %
    NodeAnd,           // && and ||: `b` only when `a` does not decide
    NodeOr,
    NodePrefix, // `op` (! ~ + -) on `a`
    NodeCall,   // the call written at `token`, its arguments passed as the walk passes them
};

struct Node {
    NodeKind kind;
    TokenCode op;
    uint16_t a;
    uint16_t b;
    int32_t slot;
    union {
        Value* value;
        // A member node: where its member was found last (see
        // MemberCache), in the unit beside the nodes (MakeUnit).
        MemberCache* memberCache;
    };
    const char* name;
    // For the nodes of code with calls (see CallValue): a leaf's first
    // token, an operator's token or the call's opening token; the token
    // the walk stands on once the node's operand is complete; whether a
    // call is among the node's operands; and, for a binary operator
    // whose right operand calls, that its left operand, a variable, is
    // read only after it as the walk reads it.
    TokenNode* token;
    TokenNode* after;
    bool calls;
    bool deferLeft;
    // The node's shape for the integer path (Fast), chosen once the code is
    // compiled (Specialize).
    uint8_t fast = 0;
    // The operands `a` and `b` on that path, past operators that give an
    // operand unchanged there (`x + 0`, `x * 1`, ...).
    uint16_t fastA = 0;
    uint16_t fastB = 0;
    // The root of code that runs as a program (RunProgram): where its steps
    // start, counted in steps from the first node; else 0.
    uint16_t fastSteps = 0;
    // A binary operator whose operands there are both constants or local
    // slots: it computes without a call (FastLeaves).
    bool fastLeaves = false;
    // Up to a power of two, so that a node's address is its index shifted.
    uint8_t padding[sizeof(void*) == 8 ? 5 : 25] = {};
};
static_assert(sizeof(Node) == 64);

// What a compiled form is compiled for; the token that keeps it is the
// first of the code, except for a return (its return token) and a group
// condition or an index (the opening bracket).
enum UnitKind : uint8_t {
    UnitRefused,
    UnitStatement,
    UnitGroupCondition,
    UnitCondition,
    UnitIndex,
    UnitReturn,
    UnitArgument,
};

struct Unit {
    UnitKind kind;
    TokenCode op;       // of a statement: the assignment, TOK_INC or TOK_DEC
    TokenCode plain;    // the operator of a compound assignment
    uint16_t target;    // of a statement: a variable or element node
    uint16_t root;      // the expression (a statement's source; none for ++ and --)
    bool calls;         // the code calls: it runs by CallValue, never by the walk once a call ran
    bool general;       // a statement that CallValue can finish (calls, or a variable target)
    bool leaf;          // an argument that is a variable, element, member or literal alone
    TokenNode* opToken; // of a statement with calls: its assignment operator, or null
    TokenNode* end;     // the token the code ends at
    // Where stepping past `end` lands (StepToken): the position, and the
    // current token it leaves (null when it leaves it alone). Tokens do not
    // move once a body has run, so this is found once.
    TokenNode* after;
    TokenNode* afterMark;
    // Where a statement's run leaves the position and the current token
    // (null: left alone), found with `after`.
    TokenNode* landing;
    TokenNode* landingMark;
    // Every node has an integer shape (Specialize) and the code does not
    // call: a run tries the integer path first.
    bool fast;
    // A statement on that path: `fastRoot` its source (or, for `v = v op E`,
    // E) past operators that give it unchanged; `fastStep` how the target's
    // new number is made: by assigning (StepAssign), by adding
    // `fastConstant` (++, --, `v += c`, `v = v - c`, ...: StepAddConstant),
    // else by the operator of that binary shape on the target and the source.
    uint8_t fastStep;
    uint16_t fastRoot;
    int32_t fastConstant;
    // Where the room for the program starts, in steps from the first node.
    uint32_t stepsAt;
    uint16_t count;
    Node nodes[1];
};

constexpr uint16_t NoNode = 0xFFFF;
constexpr size_t MostNodes = 4096;
// Groups and prefix operators nested deeper than this are left to the walk,
// whose stack check makes very deep nesting an error instead of a crash.
constexpr int DeepestNesting = 256;

// --- Running ---------------------------------------------------------------------

[[gnu::always_inline]] inline Value* VariableOf(const Node& node, InterpContext* cx) {
    return node.kind == NodeLocal ? ExistingLocal(cx->locals, node.slot) : node.value;
}

// A value is a whole number, with `*byte` telling an element of a byte
// array (a string, mostly) from an integer: bytes compute as bytes, as the
// operators compute them, and become integers only beside one.
bool Whole(const Node* nodes, uint16_t at, InterpContext* cx, int32_t* out, bool* byte);

// A byte scalar of its own (a character literal, a variable holding one):
// it computes as a byte, as a stored byte of a string does.
[[gnu::noinline]] bool ByteScalar(Value* value, int32_t* out, bool* byte) {
    const DataBlock* block = value->block;
    if (value->IsElement() || block->type != TypeByte || block->dimensions != 0)
        return false;
    *out = block->storage.byteValue;
    *byte = true;
    return true;
}

// Whole, with the operands that need no node of their own read in place.
[[gnu::always_inline]] inline bool Operand(const Node* nodes, uint16_t at, InterpContext* cx,
                                           int32_t* out, bool* byte) {
    const Node& node = nodes[at];
    if (node.kind == NodeConstant) {
        *out = node.slot;
        *byte = false;
        return true;
    }
    if (node.kind == NodeLocal || node.kind == NodeGlobal) {
        Value* value = VariableOf(node, cx);
        int32_t* slot = value ? IntegerSlot(value) : nullptr;
        if (!slot)
            return value && ByteScalar(value, out, byte);
        *out = *slot;
        *byte = false;
        return true;
    }
    return Whole(nodes, at, cx, out, byte);
}

// An operand that must be an integer (not a byte): the root of a return
// or an argument, whose value keeps its type.
[[gnu::always_inline]] inline bool IntegerOperand(const Node* nodes, uint16_t at, InterpContext* cx,
                                                  int32_t* out) {
    bool byte;
    return Operand(nodes, at, cx, out, &byte) && !byte;
}

// An operand whose use makes no difference between a byte and an integer
// of the same number (an index, a truth, a source given to an integer).
[[gnu::always_inline]] inline bool NumberOperand(const Node* nodes, uint16_t at, InterpContext* cx,
                                                 int32_t* out) {
    bool byte;
    return Operand(nodes, at, cx, out, &byte);
}

// The stored integer element that an element node names, as Index would
// reach it for a variable: null when the variable is no one-dimensional
// integer array or the element is not stored (Index then grows or raises).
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

// The existing member that a member node names, as MemberAccess would find
// it on a structure variable (or on a stored structure element of an array
// variable); null when it is not there yet or the operand is anything else
// (MemberAccess then makes it or raises).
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
    }
    return false;
}

// `v = E` for a fresh variable v, which becomes a whole number as Assign
// makes it one.
[[gnu::noinline]] bool GiveFresh(const Unit* unit, Value* variable, InterpContext* cx) {
    DataBlock* block = variable->block;
    if (block->type != TypeUndefined || block->dimensions != 0 || variable->IsElement())
        return false;
    int32_t number;
    if (!IntegerOperand(unit->nodes, unit->root, cx, &number))
        return false;
    block->type = TypeInteger;
    block->elementSize = ElementSizeOf(TypeInteger);
    block->storage.floatValue = 0;
    block->storage.intValue = number;
    return true;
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

// The statement, as the operator's whole-number path does it
// (ApplyOperator, PostIncrement): the target a variable holding a whole
// number (or, for `=`, a fresh one that becomes one), a stored element or
// an existing member.
bool RunStatement(const Unit* unit, InterpContext* cx) {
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

// --- The integer path ------------------------------------------------------------
//
// Most runs meet integers only: no byte, no float, nothing fresh. Each node
// therefore also has a shape chosen once (Specialize) by which it computes
// an integer with the operator decided, the operands read in place and no
// byte tracking. Anything else (a byte, another type, a missing element, a
// refused divisor) gives up; the code has no effect until its last step, so
// the general nodes above then run it from its root, as before.

enum FastKind : uint8_t {
    FastNone, // no integer shape: the unit does not take this path
    FastConstant,
    FastSlot,     // a local slot (index 0 and up)
    FastVariable, // a global or an argument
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
};

// A statement's steps beside the binary shapes (Unit::fastStep).
constexpr uint8_t StepAssign = FastNone;
constexpr uint8_t StepAddConstant = FastConstant;

// The integer held by local slot `slot`, when there is one.
[[gnu::always_inline]] inline int32_t* SlotInteger(InterpContext* cx, int32_t slot) {
    const LocalSlots* locals = cx->locals;
    if (!locals || static_cast<uint32_t>(slot) >= locals->slotCount) [[unlikely]]
        return nullptr;
    Value* value = locals->slots[slot];
    return value ? IntegerSlot(value) : nullptr;
}

bool Fast(const Node* nodes, const Node& node, InterpContext* cx, int32_t* out);
bool FastLeaves(const Node* nodes, const Node& node, InterpContext* cx, int32_t* out);

[[gnu::always_inline]] inline bool FastOperand(const Node* nodes, uint16_t at, InterpContext* cx,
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
    if (!FastOperand(nodes, node.fastB, cx, &index))
        return nullptr;
    return StoredIntegerElement(array, index);
}

[[gnu::always_inline]] inline bool Read(int32_t* slot, int32_t* out) {
    if (!slot)
        return false;
    *out = *slot;
    return true;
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

bool FastLeaves(const Node* nodes, const Node& node, InterpContext* cx, int32_t* out) {
    int32_t a;
    int32_t b;
    return Leaf(nodes[node.fastA], cx, &a) && Leaf(nodes[node.fastB], cx, &b) &&
           Arith(node.fast, a, b, out);
}

bool Fast(const Node* nodes, const Node& node, InterpContext* cx, int32_t* out) {
    int32_t a;
    int32_t b;
    switch (node.fast) {
    case FastConstant: *out = node.slot; return true;
    case FastSlot: return Read(SlotInteger(cx, node.slot), out);
    case FastVariable: {
        Value* value = VariableOf(node, cx);
        return value && Read(IntegerSlot(value), out);
    }
    case FastElement: return Read(FastElementSlot(nodes, node, cx), out);
    case FastMember: {
        Value* member = MemberOf(nodes, node, cx);
        return member && Read(IntegerSlot(member), out);
    }
    case FastAnd:
    case FastOr:
        if (!FastOperand(nodes, node.fastA, cx, &a))
            return false;
        if ((a != 0) == (node.fast == FastOr)) {
            *out = a != 0;
            return true;
        }
        if (!FastOperand(nodes, node.fastB, cx, &b))
            return false;
        *out = b != 0;
        return true;
    case FastNot:
    case FastBitNot:
    case FastNegate: {
        if (!FastOperand(nodes, node.fastA, cx, &a))
            return false;
        uint32_t number = static_cast<uint32_t>(a);
        uint32_t answer = node.fast == FastNot      ? uint32_t(number == 0)
                          : node.fast == FastBitNot ? ~number
                                                    : 0u - number;
        *out = static_cast<int32_t>(answer);
        return true;
    }
    default:
        return node.fast >= FastAdd && node.fast <= FastGe &&
               FastOperand(nodes, node.fastA, cx, &a) && FastOperand(nodes, node.fastB, cx, &b) &&
               Arith(node.fast, a, b, out);
    }
}

// --- The integer path as a program ------------------------------------------------
//
// Deeper code on the integer path runs as a list of steps over a small
// stack of numbers, the nodes in the order they compute, instead of by
// recursion: a step per operator, the constant or local slot on its right
// read by the operator's own step.

enum StepCode : uint8_t {
    StepEnd,
    StepConstant,       // pushes `operand`
    StepSlot,           // pushes the integer of local slot `operand`
    StepNode,           // pushes node `node` (a variable, element or member), by Fast
    StepBinary,         // the binary shape `shape` on the two top numbers
    StepBinaryConstant, // the shape on the top number and `operand`
    StepBinarySlot,     // the shape on the top number and local slot `operand`
    StepPrefix,         // the prefix shape `shape` on the top number
    StepShortCut,       // && (shape FastAnd) or ||: decided by the top number, on to `operand`
    StepTruth,          // the top number as 0 or 1
};

struct Step {
    uint8_t code;
    uint8_t shape;
    uint16_t node;
    int32_t operand;
};
static_assert(sizeof(Step) == sizeof(uint64_t)); // the room MakeUnit leaves

// Numbers a program may hold at once; deeper code keeps the recursion.
constexpr int ProgramDepth = 16;
// Steps of the shortest code worth a program.
constexpr size_t ShortestProgram = 4;

class ProgramWriter {
public:
    ProgramWriter(const Node* nodes, Step* steps) : nodes_(nodes), steps_(steps) {}

    // The steps of node `at`, false when they need a deeper stack.
    bool Write(uint16_t at) {
        const Node& node = nodes_[at];
        uint8_t fast = node.fast;
        switch (fast) {
        case FastConstant: return Push({StepConstant, 0, at, node.slot});
        case FastSlot: return Push({StepSlot, 0, at, node.slot});
        case FastVariable:
        case FastElement:
        case FastMember: return Push({StepNode, 0, at, 0});
        case FastAnd:
        case FastOr: {
            if (!Write(node.fastA))
                return false;
            size_t jump = count_;
            Add({StepShortCut, fast, at, 0});
            --depth_;
            if (!Write(node.fastB))
                return false;
            Add({StepTruth, 0, at, 0});
            steps_[jump].operand = static_cast<int32_t>(count_);
            return true;
        }
        case FastNot:
        case FastBitNot:
        case FastNegate:
            if (!Write(node.fastA))
                return false;
            Add({StepPrefix, fast, at, 0});
            return true;
        default: break;
        }
        if (fast < FastAdd || fast > FastGe || !Write(node.fastA))
            return false;
        const Node& right = nodes_[node.fastB];
        if (right.fast == FastConstant) {
            Add({StepBinaryConstant, fast, at, right.slot});
        } else if (right.fast == FastSlot) {
            Add({StepBinarySlot, fast, at, right.slot});
        } else {
            if (!Write(node.fastB))
                return false;
            Add({StepBinary, fast, at, 0});
            --depth_;
        }
        return true;
    }

    void End() { Add({StepEnd, 0, 0, 0}); }
    size_t Count() const { return count_; }

private:
    bool Push(const Step& step) {
        if (++depth_ > ProgramDepth)
            return false;
        Add(step);
        return true;
    }
    void Add(const Step& step) { steps_[count_++] = step; }

    const Node* nodes_;
    Step* steps_;
    size_t count_ = 0;
    int depth_ = 0;
};

// The program of a unit on the integer path whose root is an operator (a
// constant or a local slot alone is read in place).
void WriteProgram(Unit* unit) {
    if (!unit->fast || unit->fastRoot == NoNode)
        return;
    const Node& root = unit->nodes[unit->fastRoot];
    if (root.fast == FastConstant || root.fast == FastSlot || root.fastLeaves)
        return;
    // A node keeps where the steps start in 16 bits.
    if (unit->stepsAt > 0xFFFF)
        return;
    Step* steps = reinterpret_cast<Step*>(unit->nodes) + unit->stepsAt;
    ProgramWriter writer(unit->nodes, steps);
    // A short program costs more than the recursion it spares.
    if (!writer.Write(unit->fastRoot) || writer.Count() < ShortestProgram)
        return;
    writer.End();
    unit->nodes[unit->fastRoot].fastSteps = static_cast<uint16_t>(unit->stepsAt);
}

bool RunProgram(const Node* nodes, const Node& root, InterpContext* cx, int32_t* out) {
    const Step* steps = reinterpret_cast<const Step*>(nodes) + root.fastSteps;
    int32_t stack[ProgramDepth + 1];
    int32_t* top = stack; // stack[0] is never used: the first push lands on stack[1]
    for (const Step* step = steps;; ++step) {
        switch (step->code) {
        case StepEnd: *out = *top; return true;
        case StepConstant: *++top = step->operand; break;
        case StepSlot: {
            int32_t* slot = SlotInteger(cx, step->operand);
            if (!slot)
                return false;
            *++top = *slot;
            break;
        }
        case StepNode:
            if (!Fast(nodes, nodes[step->node], cx, top + 1))
                return false;
            ++top;
            break;
        case StepBinary:
            --top;
            if (!Arith(step->shape, top[0], top[1], top))
                return false;
            break;
        case StepBinaryConstant:
            if (!Arith(step->shape, *top, step->operand, top))
                return false;
            break;
        case StepBinarySlot: {
            int32_t* slot = SlotInteger(cx, step->operand);
            if (!slot || !Arith(step->shape, *top, *slot, top))
                return false;
            break;
        }
        case StepPrefix: {
            uint32_t number = static_cast<uint32_t>(*top);
            uint32_t answer = step->shape == FastNot      ? uint32_t(number == 0)
                              : step->shape == FastBitNot ? ~number
                                                          : 0u - number;
            *top = static_cast<int32_t>(answer);
            break;
        }
        case StepShortCut:
            if ((*top != 0) == (step->shape == FastOr)) {
                *top = *top != 0;
                step = steps + step->operand - 1;
            } else {
                --top;
            }
            break;
        case StepTruth: *top = *top != 0; break;
        default: return false;
        }
    }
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
    if (root.fastLeaves)
        return FastLeaves(nodes, root, cx, out);
    if (root.fastSteps)
        return RunProgram(nodes, root, cx, out);
    return Fast(nodes, root, cx, out);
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
        const LocalSlots* locals = cx->locals;
        if (!locals || static_cast<uint32_t>(target.slot) >= locals->slotCount) [[unlikely]]
            return false;
        Value* variable = locals->slots[target.slot];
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
        Value* member = MemberOf(nodes, target, cx);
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

FastKind BinaryShape(TokenCode op) {
    switch (op) {
    case TOK_ADD: return FastAdd;
    case TOK_SUB: return FastSub;
    case TOK_MUL: return FastMul;
    case TOK_DIV: return FastDiv;
    case TOK_MOD: return FastMod;
    case TOK_SHL: return FastShl;
    case TOK_SHR: return FastShr;
    case TOK_BIT_AND: return FastBitAnd;
    case TOK_BIT_OR: return FastBitOr;
    case TOK_BIT_XOR: return FastBitXor;
    case TOK_EQ: return FastEq;
    case TOK_NE: return FastNe;
    case TOK_LT: return FastLt;
    case TOK_LE: return FastLe;
    case TOK_GT: return FastGt;
    case TOK_GE: return FastGe;
    default: return FastNone;
    }
}

// Node `at`, past the operators that give an operand unchanged.
uint16_t Through(const Node* nodes, uint16_t at) {
    while (at != NoNode) {
        const Node& node = nodes[at];
        if (node.fast == FastLeft)
            at = node.fastA;
        else if (node.fast == FastRight)
            at = node.fastB;
        else
            break;
    }
    return at;
}

bool IsLeaf(const Node& node) { return node.fast == FastConstant || node.fast == FastSlot; }

bool IsConstant(const Node& node, int32_t number) {
    return node.fast == FastConstant && node.slot == number;
}

// A binary operator's shape on the integer path: constants folded (their
// number in `slot`), an operator that gives one operand unchanged skipped.
FastKind BinaryNodeShape(const Node* nodes, Node& node) {
    FastKind fast = BinaryShape(node.op);
    const Node& a = nodes[node.fastA];
    const Node& b = nodes[node.fastB];
    if (fast == FastNone)
        return fast;
    int32_t folded;
    if (a.fast == FastConstant && b.fast == FastConstant &&
        WholeResult(node.op, a.slot, b.slot, &folded)) {
        node.slot = folded;
        return FastConstant;
    }
    bool leftZero = IsConstant(a, 0);
    bool rightZero = IsConstant(b, 0);
    switch (fast) {
    case FastAdd:
    case FastBitOr:
    case FastBitXor: return rightZero ? FastLeft : leftZero ? FastRight : fast;
    case FastSub:
    case FastShl:
    case FastShr: return rightZero ? FastLeft : fast;
    case FastMul: return IsConstant(b, 1) ? FastLeft : IsConstant(a, 1) ? FastRight : fast;
    case FastDiv: return IsConstant(b, 1) ? FastLeft : fast;
    default: return fast;
    }
}

// A prefix operator's shape: on a constant it is folded.
FastKind PrefixNodeShape(const Node* nodes, Node& node) {
    FastKind fast = node.op == TOK_NOT       ? FastNot
                    : node.op == TOK_BIT_NOT ? FastBitNot
                    : node.op == TOK_MINUS   ? FastNegate
                                             : FastLeft;
    const Node& a = nodes[node.fastA];
    if (a.fast != FastConstant)
        return fast;
    uint32_t number = static_cast<uint32_t>(a.slot);
    uint32_t result = fast == FastNot      ? uint32_t(number == 0)
                      : fast == FastBitNot ? ~number
                      : fast == FastNegate ? 0u - number
                                           : number;
    node.slot = static_cast<int32_t>(result);
    return FastConstant;
}

// The integer shape of each node of `unit`; the unit takes the integer path
// when every node has one and it does not call. Operands come before the
// operators on them, so one pass sees each operand's shape first.
void Specialize(Unit* unit) {
    bool every = !unit->calls;
    Node* nodes = unit->nodes;
    for (uint16_t at = 0; at < unit->count; ++at) {
        Node& node = nodes[at];
        uint8_t fast = FastNone;
        node.fastA = Through(nodes, node.a);
        node.fastB = Through(nodes, node.b);
        switch (node.kind) {
        case NodeConstant: fast = FastConstant; break;
        case NodeLocal: fast = node.slot >= 0 ? FastSlot : FastVariable; break;
        // A literal of another type (a character, a float) never is an
        // integer: such code keeps the general nodes.
        case NodeGlobal: fast = node.value->IsLvalue() ? FastVariable : FastNone; break;
        case NodeElement: fast = FastElement; break;
        case NodeMember:
        case NodeElementMember: fast = FastMember; break;
        case NodeBinary: fast = BinaryNodeShape(nodes, node); break;
        case NodeAnd: fast = FastAnd; break;
        case NodeOr: fast = FastOr; break;
        case NodePrefix: fast = PrefixNodeShape(nodes, node); break;
        case NodeCall: break;
        }
        node.fast = fast;
        node.fastLeaves = fast >= FastAdd && fast <= FastGe && IsLeaf(nodes[node.fastA]) &&
                          IsLeaf(nodes[node.fastB]);
        every = every && fast != FastNone;
    }
    unit->fast = every;
    unit->fastRoot = Through(nodes, unit->root);
}

// Whether two nodes name the same variable.
bool SameVariable(const Node& a, const Node& b) {
    if (a.kind != b.kind)
        return false;
    return a.kind == NodeLocal ? a.slot == b.slot : a.kind == NodeGlobal && a.value == b.value;
}

// How a statement on the integer path makes its target's new number: every
// spelling of one step (`v++`, `++v`, `v += 1`, `v = v + 1`) the same way.
void SpecializeStatement(Unit* unit) {
    if (!unit->fast)
        return;
    const Node* nodes = unit->nodes;
    const Node& target = nodes[unit->target];
    TokenCode step = TOK_ASSIGN;
    if (unit->op == TOK_INC || unit->op == TOK_DEC) {
        unit->fastStep = StepAddConstant;
        unit->fastConstant = unit->op == TOK_INC ? 1 : -1;
        return;
    }
    if (unit->op == TOK_ASSIGN) {
        const Node& source = nodes[unit->fastRoot];
        uint8_t shape = source.fast;
        if (source.kind == NodeBinary && shape >= FastAdd && shape <= FastGe &&
            (target.fast == FastSlot || target.fast == FastVariable) &&
            SameVariable(nodes[source.fastA], target)) {
            step = source.op;
            unit->fastRoot = source.fastB;
        }
    } else {
        step = unit->plain;
    }
    const Node& source = nodes[unit->fastRoot];
    if ((step == TOK_ADD || step == TOK_SUB) && source.fast == FastConstant) {
        uint32_t number = static_cast<uint32_t>(source.slot);
        unit->fastConstant = static_cast<int32_t>(step == TOK_ADD ? number : 0u - number);
        unit->fastStep = StepAddConstant;
        return;
    }
    uint8_t shape = StepAssign;
    if (step != TOK_ASSIGN)
        shape = BinaryShape(step);
    // An operator without a shape (none is expected) leaves the statement
    // to the general nodes.
    if (step != TOK_ASSIGN && shape == FastNone)
        unit->fast = false;
    unit->fastStep = shape;
}

// --- Code with calls ----------------------------------------------------------------
//
// A call has effects, so once one has run the walk may not run the code
// again. Code with calls is therefore run node by node (CallValue): a
// node whose operands are whole numbers computes as above; any other
// value is combined by the walk's own operator (ApplyOperator) on the
// entries the walk would hold, and a leaf that is no whole number is
// evaluated by the walk alone (WalkLeaf), each with the current token
// where the walk has it. Only until the first call has run may a node
// still give up with nothing done (the walk then runs the whole code).

enum Got : uint8_t {
    GotNothing, // nothing has happened: the walk may run the code
    GotFailed,  // the error is raised (or the run state is no longer Normal)
    GotDone,
};

// A node's value: a whole number, or an entry as the walk's stack holds it.
struct Item {
    EvalEntry entry;
    int32_t number;
    bool whole;
};

[[gnu::always_inline]] inline void Drop(const Item& operand) {
    if (!operand.whole && operand.entry.ownership != Ownership::Token)
        ReleaseEntry(operand.entry);
}

[[gnu::always_inline]] inline bool WholeOf(const Item& operand, int32_t* number) {
    if (operand.whole) {
        *number = operand.number;
        return true;
    }
    int32_t* slot = operand.entry.value ? IntegerSlot(operand.entry.value) : nullptr;
    if (!slot)
        return false;
    *number = *slot;
    return true;
}

void SetWhole(Item* out, int32_t number) {
    out->whole = true;
    out->number = number;
}

void SetEntry(Item* out, const EvalEntry& entry) {
    out->whole = false;
    out->entry = entry;
}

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

Got CallValue(const Node* nodes, uint16_t at, InterpContext* cx, bool* ran, Item* out);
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

// A variable, literal, element or member evaluated by the walk alone, as
// the operand of an operator: with a prefix operator waiting, the walk
// takes the operand with its [ ] and . and nothing after it.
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
    got = right.kind == NodeCall ? CallNode(right, cx, ran, &b)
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

// The truth of an operand, as the walk's TruthOf takes it with the current
// token at `token`.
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

// The value of node `at` of code with calls. `*ran` tells whether a call of
// the code has run: until then a value that is no whole number gives up
// with nothing done; from then on every node completes as the walk would.
Got CallValue(const Node* nodes, uint16_t at, InterpContext* cx, bool* ran, Item* out) {
    const Node& node = nodes[at];
    // Once a call ran a variable is taken as the walk takes it, borrowed:
    // its number is read from it where one is needed.
    bool variable = node.kind == NodeLocal || node.kind == NodeGlobal;
    if (!node.calls && !(*ran && variable)) {
        int32_t number;
        bool byte;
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
    }
    return GotFailed;
}

// A fresh variable (undefined, no array) that `v = E` makes a whole number.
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

// A statement with calls: `E;`, or `v op= E` with v a variable, as the walk
// runs it (the variable, then E, then the operator); also a statement
// without calls whose whole-number form did not run (`ran` set: every node
// then completes as the walk would).
Got RunCallStatement(const Unit* unit, InterpContext* cx, bool ran) {
    const Node* nodes = unit->nodes;
    const Node* target = unit->target == NoNode ? nullptr : &nodes[unit->target];
    if (target && target->kind == NodeLocal) {
        Value* local = ExistingLocal(cx->locals, target->slot);
        if (local && !RoomForBinding(local))
            return GotNothing; // the walk raises as it pushes the variable
    }
    Item source;
    Got got = (unit->calls ? CallValue : NodeValue)(nodes, unit->root, cx, &ran, &source);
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

// The value of a return with calls becomes the call's result, as the
// walk's return statement gives it.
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

// --- Compiling ---------------------------------------------------------------------

class Compiler {
public:
    explicit Compiler(TokenNode* first) : at_(first) {}

    TokenNode* At() const { return at_; }
    bool Unbound() const { return unbound_; }
    bool Calls() const { return calls_; }
    std::vector<Node>& Nodes() { return nodes_; }

    // An expression up to the first operator of class `floor` or lower:
    // the walk's operator loop with an operator of that class waiting.
    uint16_t Expression(int floor) {
        uint16_t left = Operand();
        while (left != NoNode && at_) {
            TokenCode code = at_->code;
            // After an operand a sign is the binary operator, as the
            // operator loop makes it.
            if (code == TOK_PLUS || code == TOK_MINUS) {
                code = code == TOK_PLUS ? TOK_ADD : TOK_SUB;
                at_->code = code;
            }
            if (!IsOperator(code) || PrecedenceClass(code) <= floor)
                break;
            int level = PrecedenceClass(code);
            NodeKind kind;
            if (level >= PrecedenceClass(TOK_BIT_OR) && level <= PrecedenceClass(TOK_MUL))
                kind = NodeBinary;
            else if (code == TOK_LOGICAL_AND)
                kind = NodeAnd;
            else if (code == TOK_LOGICAL_OR)
                kind = NodeOr;
            else
                return NoNode; // ?:, member access, postfix steps: not compiled
            TokenNode* opToken = at_;
            Step();
            uint16_t right = Expression(level);
            if (right == NoNode)
                return NoNode;
            NodeKind leftKind = nodes_[left].kind;
            bool defer = kind == NodeBinary && nodes_[right].calls;
            // An element or member to the left of a call is a handle the
            // walk makes before the call and reads after it: the walk's.
            if (defer && leftKind != NodeConstant && leftKind != NodeGlobal &&
                leftKind != NodeLocal && !nodes_[left].calls && IsTarget(left))
                return NoNode;
            bool calls = nodes_[left].calls || nodes_[right].calls;
            left = Add({kind, code, left, right, 0, nullptr, nullptr, opToken, at_, calls,
                        defer && (leftKind == NodeGlobal || leftKind == NodeLocal)});
        }
        return left;
    }

    // An operand with the [ ] after it: a variable, a literal, a group or
    // a prefix operator on an operand.
    uint16_t Operand() {
        if (!at_ || depth_ >= DeepestNesting)
            return NoNode;
        ++depth_;
        uint16_t operand = NestedOperand();
        --depth_;
        return operand;
    }

    uint16_t NestedOperand() {
        uint16_t operand = NoNode;
        TokenNode* token = at_;
        switch (token->code) {
        case TOK_NAME: unbound_ = true; return NoNode;
        case TOK_VALUE: {
            Value* value = token->operand.value;
            int32_t* number = value && !value->IsLvalue() ? IntegerSlot(value) : nullptr;
            operand = number ? Add({NodeConstant, 0, NoNode, NoNode, *number, nullptr, nullptr,
                                    token, nullptr, false, false})
                             : Add({NodeGlobal, 0, NoNode, NoNode, 0, value, nullptr, token,
                                    nullptr, false, false});
            Step();
            break;
        }
        case TOK_LOCAL:
            operand = Add({NodeLocal, 0, NoNode, NoNode, token->operand.slot, nullptr, nullptr,
                           token, nullptr, false, false});
            Step();
            break;
        case TOK_CALL_OPEN:
        case TOK_CALL_RESOLVED:
            // The arguments are the call's own (EvaluateCall passes them).
            at_ = token->partner;
            Step();
            operand =
                Add({NodeCall, 0, NoNode, NoNode, 0, nullptr, nullptr, token, at_, true, false});
            calls_ = true;
            break;
        case TOK_GROUP_OPEN: {
            TokenNode* close = token->partner;
            Step();
            operand = Expression(0);
            if (operand == NoNode || at_ != close)
                return NoNode;
            Step();
            break;
        }
        case TOK_NOT:
        case TOK_BIT_NOT:
        case TOK_PLUS:
        case TOK_MINUS: {
            // The operator waits with the unary class: its operand takes
            // only [ and . with it.
            Step();
            uint16_t inner = Operand();
            if (inner == NoNode)
                return NoNode;
            return Add({NodePrefix, token->code, inner, NoNode, 0, nullptr, nullptr, token, at_,
                        nodes_[inner].calls, false});
        }
        default: return NoNode;
        }
        while (at_ && (at_->code == TOK_INDEX_OPEN || at_->code == TOK_MEMBER)) {
            // One index, one member, or an index and then a member, on a
            // variable; deeper chains and parts of results are the walk's.
            NodeKind kind = nodes_[operand].kind;
            bool variable = kind == NodeGlobal || kind == NodeLocal;
            if (at_->code == TOK_MEMBER) {
                const char* name = at_->operand.text;
                if (!name || !*name || !(variable || kind == NodeElement))
                    return NoNode;
                Step();
                if (variable) {
                    operand = Add({NodeMember, 0, operand, NoNode, 0, nullptr, name,
                                   nodes_[operand].token, nullptr, false, false});
                } else {
                    nodes_[operand].kind = NodeElementMember;
                    nodes_[operand].name = name;
                }
                continue;
            }
            if (!variable)
                return NoNode;
            TokenNode* close = at_->partner;
            Step();
            uint16_t index = Expression(0);
            // An index that calls is the walk's (Index evaluates it).
            if (index == NoNode || at_ != close || nodes_[index].calls)
                return NoNode;
            Step();
            operand = Add({NodeElement, 0, operand, index, 0, nullptr, nullptr,
                           nodes_[operand].token, nullptr, false, false});
        }
        return operand;
    }

    bool IsTarget(uint16_t node) const {
        if (node == NoNode)
            return false;
        NodeKind kind = nodes_[node].kind;
        return kind == NodeConstant || kind == NodeGlobal || kind == NodeLocal ||
               kind == NodeElement || kind == NodeMember || kind == NodeElementMember;
    }

    void Step() { at_ = NextSignificant(at_); }

private:
    uint16_t Add(const Node& node) {
        if (nodes_.size() >= MostNodes)
            return NoNode;
        nodes_.push_back(node);
        return static_cast<uint16_t>(nodes_.size() - 1);
    }

    TokenNode* at_;
    int depth_ = 0;
    bool unbound_ = false;
    bool calls_ = false;
    std::vector<Node> nodes_;
};

// Where StepToken(end) lands, found without moving the current token.
void FindAfter(Unit* unit, TokenNode* end) {
    TokenNode* node = end->next;
    TokenNode* mark = nullptr;
    while (node && node->code <= LastMarkerCode) {
        if (!node->next) {
            mark = node;
            node = nullptr;
            break;
        }
        node = node->next;
    }
    unit->after = node;
    unit->afterMark = node ? node : mark;
}

// Steps past the end of `unit`, as StepToken(unit->end) would.
[[gnu::always_inline]] inline TokenNode* StepPast(const Unit* unit, InterpContext* cx) {
    if (unit->afterMark)
        cx->errorToken = unit->afterMark;
    return unit->after;
}

bool IsMemberNode(const Node& node) {
    return node.kind == NodeMember || node.kind == NodeElementMember;
}

// The unit with its nodes, and after them the member caches of its member
// nodes: a cache of their own would take a node past its power of two.
Unit* MakeUnit(UnitKind kind, const std::vector<Node>& nodes) {
    size_t count = nodes.empty() ? 1 : nodes.size();
    size_t caches = 0;
    for (const Node& node : nodes)
        caches += IsMemberNode(node);
    // After the caches, room for a program (WriteProgram) of at most two
    // steps a node and its end.
    size_t steps = (count * sizeof(Node) + caches * sizeof(MemberCache) + sizeof(uint64_t) - 1) /
                   sizeof(uint64_t);
    size_t size = sizeof(Unit) - sizeof(Node) + (steps + 2 * count + 1) * sizeof(uint64_t);
    Unit* unit = static_cast<Unit*>(AllocateOrDie(size));
    std::memset(static_cast<void*>(unit), 0, size);
    unit->kind = kind;
    unit->target = NoNode;
    unit->root = NoNode;
    unit->count = static_cast<uint16_t>(nodes.size());
    if (!nodes.empty())
        std::memcpy(static_cast<void*>(unit->nodes), nodes.data(), nodes.size() * sizeof(Node));
    auto* cache = reinterpret_cast<MemberCache*>(unit->nodes + count);
    for (uint16_t at = 0; at < unit->count; ++at) {
        if (IsMemberNode(unit->nodes[at]))
            unit->nodes[at].memberCache = new (cache++) MemberCache{};
    }
    unit->stepsAt = static_cast<uint32_t>(steps);
    return unit;
}

// Keeps `unit` in `key`; a refused form is kept too, so that the code is
// looked at once, unless the names are not bound yet.
const Unit* Keep(TokenNode* key, Unit* unit, bool unbound) {
    if (unbound && unit->kind == UnitRefused) {
        FreeMemory(unit);
        return nullptr;
    }
    key->compiled = unit;
    return unit->kind == UnitRefused ? nullptr : unit;
}

const Unit* Refuse(TokenNode* key, bool unbound) {
    return Keep(key, MakeUnit(UnitRefused, {}), unbound);
}

// An expression from `first` that ends at `end` (or, when `end` is null,
// at a token of `endCode`), compiled for `key`.
const Unit* CompileExpression(TokenNode* key, UnitKind kind, TokenNode* first, TokenNode* end,
                              TokenCode endCode) {
    Compiler compiler(first);
    uint16_t root = compiler.Expression(0);
    TokenNode* stop = compiler.At();
    bool ends = stop && (end ? stop == end : stop->code == endCode);
    if (root == NoNode || !ends || (kind == UnitIndex && compiler.Calls()))
        return Refuse(key, compiler.Unbound());
    Unit* unit = MakeUnit(kind, compiler.Nodes());
    unit->root = root;
    unit->calls = compiler.Calls();
    unit->end = stop;
    FindAfter(unit, stop);
    // A group condition and a return step past their end; the others stop
    // on it.
    bool past = kind == UnitGroupCondition || kind == UnitReturn;
    unit->landing = past ? unit->after : stop;
    unit->landingMark = past ? unit->afterMark : stop;
    Specialize(unit);
    WriteProgram(unit);
    return Keep(key, unit, false);
}

// `v op= E`, `v++`, `++v` and the like, v a variable or `a[E]`, up to a
// semicolon or (a for's increment) a closing parenthesis.
const Unit* CompileStatement(TokenNode* first) {
    Compiler compiler(first);
    TokenCode op = 0;
    TokenNode* opToken = nullptr;
    uint16_t target = NoNode;
    uint16_t root = NoNode;
    if (first->code == TOK_CALL_OPEN || first->code == TOK_CALL_RESOLVED) {
        // `f(...);` and other code that starts with a call, for its effects.
        root = compiler.Expression(0);
    } else if (first->code == TOK_INC || first->code == TOK_DEC) {
        op = first->code;
        compiler.Step();
        target = compiler.Operand();
    } else {
        target = compiler.Operand();
        TokenNode* after = compiler.At();
        if (compiler.IsTarget(target) && after) {
            TokenCode code = after->code;
            if (code == TOK_INC || code == TOK_DEC) {
                op = code;
                compiler.Step();
            } else if (PrecedenceClass(code) == PrecedenceClass(TOK_ASSIGN)) {
                op = code;
                opToken = after;
                compiler.Step();
                root = compiler.Expression(PrecedenceClass(TOK_ASSIGN));
                if (root == NoNode)
                    op = 0;
            }
        }
    }
    TokenNode* stop = compiler.At();
    bool ends = stop && (stop->code == TOK_SEMICOLON || stop->code == TOK_GROUP_CLOSE);
    std::vector<Node>& nodes = compiler.Nodes();
    bool calls = root != NoNode && nodes[root].calls;
    // With calls the target is a variable (an element or member is a
    // handle the walk makes before the calls) or there is none.
    bool callForm =
        calls && (target == NoNode
                      ? !op
                      : (nodes[target].kind == NodeLocal ||
                         (nodes[target].kind == NodeGlobal && nodes[target].value->IsLvalue())));
    bool plain = op && compiler.IsTarget(target) && !calls;
    if (!(plain || callForm) || !ends)
        return Refuse(first, compiler.Unbound());
    Unit* unit = MakeUnit(UnitStatement, nodes);
    unit->calls = calls;
    unit->opToken = opToken;
    // Without calls, `v op= E` with v a variable is finished node by node
    // when its whole-number form does not run (a float, a string, ...).
    unit->general =
        calls ||
        (opToken && (nodes[target].kind == NodeLocal ||
                     (nodes[target].kind == NodeGlobal && nodes[target].value->IsLvalue())));
    unit->plain = PlainOperator(op);
    unit->op = op;
    unit->target = target;
    unit->root = root;
    unit->end = stop;
    FindAfter(unit, stop);
    // Over the semicolon, or onto the closing parenthesis of a for's
    // increment.
    bool semicolon = stop->code == TOK_SEMICOLON;
    unit->landing = semicolon ? unit->after : stop;
    unit->landingMark = semicolon ? unit->afterMark : stop;
    // The walk stands on the statement's first token as it runs it, and a
    // step past the last token leaves it there.
    if (!unit->landingMark)
        unit->landingMark = first;
    Specialize(unit);
    SpecializeStatement(unit);
    WriteProgram(unit);
    return Keep(first, unit, false);
}

// The form kept in `key` when it is of `kind`; `compiled` is then true, and
// false when the key has none yet.
[[gnu::always_inline]] inline const Unit* KeptUnit(TokenNode* key, UnitKind kind, bool* compiled) {
    const Unit* unit = static_cast<const Unit*>(key->compiled);
    *compiled = unit != nullptr;
    return unit && unit->kind == kind ? unit : nullptr;
}

// The step past a statement's end: over its semicolon, or onto the closing
// parenthesis of a for's increment.
[[gnu::always_inline]] inline void StatementEnd(const Unit* unit, InterpContext* cx,
                                                TokenNode** position) {
    cx->errorToken = unit->landingMark; // never null for a statement
    *position = unit->landing;
}

// The truth of a condition with calls, the unit's end stepped past first
// for a group (the walk steps past its parenthesis before it takes the
// truth): false with nothing done, else true once it ran, the run state
// telling whether it failed.
bool CallTruth(const Unit* unit, InterpContext* cx, TokenNode** position, bool group, bool* truth) {
    bool ran = !unit->calls; // without calls: the whole-number form did not run
    Item value;
    Got got = (unit->calls ? CallValue : NodeValue)(unit->nodes, unit->root, cx, &ran, &value);
    *truth = false;
    if (got == GotNothing)
        return false;
    if (got == GotDone) {
        if (group) {
            *position = StepPast(unit, cx);
        } else {
            cx->errorToken = unit->end;
            *position = unit->end;
        }
        if (!TruthOfOperand(value, cx, cx->errorToken, truth))
            *truth = false;
        Drop(value);
    }
    return true;
}

// The form of the argument at `first`, compiled the first time.
[[gnu::noinline]] const Unit* CompileArgument(TokenNode* first, TokenNode* close) {
    Compiler compiler(first);
    uint16_t root = compiler.Expression(0);
    TokenNode* stop = compiler.At();
    bool ends = stop && (stop == close || stop->code == TOK_ARG_COMMA);
    if (root == NoNode || !ends) {
        Refuse(first, compiler.Unbound());
        return nullptr;
    }
    Unit* made = MakeUnit(UnitArgument, compiler.Nodes());
    made->root = root;
    // A variable, element or member alone is passed by reference, whatever
    // it holds: the walk's operand of it, never its number.
    made->leaf = compiler.IsTarget(root);
    made->end = stop;
    made->calls = compiler.Calls();
    Specialize(made);
    WriteProgram(made);
    return Keep(first, made, false);
}

[[gnu::always_inline]] inline const Unit* ArgumentUnit(TokenNode* first, TokenNode* close) {
    bool compiled;
    const Unit* unit = KeptUnit(first, UnitArgument, &compiled);
    return compiled ? unit : CompileArgument(first, close);
}

} // namespace

bool CompiledFormsOn() { return CompiledOn; }

namespace {
bool GeneralStatement(InterpContext* cx, TokenNode** position);
} // namespace

bool RunCompiledStatement(InterpContext* cx, TokenNode** position) {
    if (!CompiledOn)
        return false;
    const Unit* unit = static_cast<const Unit*>((*position)->compiled);
    if (unit && unit->kind == UnitStatement && unit->fast && FastStatement(unit, cx)) [[likely]] {
        StatementEnd(unit, cx, position);
        return true;
    }
    return GeneralStatement(cx, position);
}

namespace {

// RunCompiledStatement when the integer path does not run it: compiled the
// first time, else by the general nodes.
[[gnu::noinline]] bool GeneralStatement(InterpContext* cx, TokenNode** position) {
    TokenNode* first = *position;
    bool compiled;
    const Unit* unit = KeptUnit(first, UnitStatement, &compiled);
    if (!compiled)
        unit = CompileStatement(first);
    if (!unit || unit->kind != UnitStatement || unit->calls || !RunStatement(unit, cx))
        return false;
    StatementEnd(unit, cx, position);
    return true;
}

} // namespace

int RunCompiledCallStatement(InterpContext* cx, TokenNode** position) {
    if (!CompiledOn)
        return 0;
    TokenNode* first = *position;
    bool compiled;
    const Unit* unit = KeptUnit(first, UnitStatement, &compiled);
    if (!compiled)
        unit = CompileStatement(first);
    if (!unit || unit->kind != UnitStatement || !unit->general)
        return 0;
    Got got = RunCallStatement(unit, cx, !unit->calls);
    if (got == GotNothing)
        return 0;
    if (got == GotFailed)
        return -1;
    StatementEnd(unit, cx, position);
    return 1;
}

namespace {

[[gnu::noinline]] bool GeneralGroupCondition(InterpContext* cx, TokenNode** position, bool* truth) {
    TokenNode* open = *position;
    bool compiled;
    const Unit* unit = KeptUnit(open, UnitGroupCondition, &compiled);
    if (!compiled)
        unit = CompileExpression(open, UnitGroupCondition, NextSignificant(open), open->partner, 0);
    if (!unit)
        return false;
    int32_t number;
    if (unit->calls || !RootNumber(unit, cx, &number, false))
        return CallTruth(unit, cx, position, true, truth);
    *truth = number != 0;
    *position = StepPast(unit, cx);
    return true;
}

[[gnu::noinline]] bool GeneralCondition(InterpContext* cx, TokenNode** position, bool* truth) {
    TokenNode* first = *position;
    bool compiled;
    const Unit* unit = KeptUnit(first, UnitCondition, &compiled);
    if (!compiled)
        unit = CompileExpression(first, UnitCondition, first, nullptr, TOK_SEMICOLON);
    if (!unit)
        return false;
    int32_t number;
    if (unit->calls || !RootNumber(unit, cx, &number, false))
        return CallTruth(unit, cx, position, false, truth);
    *truth = number != 0;
    cx->errorToken = unit->end;
    *position = unit->end;
    return true;
}

[[gnu::noinline]] bool GeneralIndex(InterpContext* cx, TokenNode* open, int32_t* index) {
    bool compiled;
    const Unit* unit = KeptUnit(open, UnitIndex, &compiled);
    if (!compiled)
        unit = CompileExpression(open, UnitIndex, NextSignificant(open), open->partner, 0);
    if (!unit || !RootNumber(unit, cx, index, false))
        return false;
    cx->errorToken = unit->end;
    return true;
}

// The unit kept in `key` when it is of `kind` and takes the integer path.
[[gnu::always_inline]] inline const Unit* FastUnit(TokenNode* key, UnitKind kind) {
    const Unit* unit = static_cast<const Unit*>(key->compiled);
    return unit && unit->kind == kind && unit->fast ? unit : nullptr;
}

// The integer path's number of `unit`'s code and the step past its end.
[[gnu::always_inline]] inline bool FastRoot(const Unit* unit, InterpContext* cx, int32_t* number,
                                            TokenNode** position) {
    if (!UnitNumber(unit, cx, number))
        return false;
    if (unit->landingMark)
        cx->errorToken = unit->landingMark;
    *position = unit->landing;
    return true;
}

// The compiled form of `return E;` at the return token, compiled at its
// first use; null for a bare `return;` and for code the form refuses.
const Unit* ReturnUnit(TokenNode* token) {
    if (!CompiledOn)
        return nullptr;
    bool compiled;
    const Unit* unit = KeptUnit(token, UnitReturn, &compiled);
    if (compiled)
        return unit;
    TokenNode* first = NextSignificant(token);
    return first ? CompileExpression(token, UnitReturn, first, nullptr, TOK_SEMICOLON) : nullptr;
}

} // namespace

bool RunCompiledGroupCondition(InterpContext* cx, TokenNode** position, bool* truth) {
    if (!CompiledOn)
        return false;
    int32_t number;
    const Unit* unit = FastUnit(*position, UnitGroupCondition);
    if (unit && FastRoot(unit, cx, &number, position)) [[likely]] {
        *truth = number != 0;
        return true;
    }
    return GeneralGroupCondition(cx, position, truth);
}

bool RunCompiledCondition(InterpContext* cx, TokenNode** position, bool* truth) {
    if (!CompiledOn)
        return false;
    int32_t number;
    const Unit* unit = FastUnit(*position, UnitCondition);
    if (unit && FastRoot(unit, cx, &number, position)) [[likely]] {
        *truth = number != 0;
        return true;
    }
    return GeneralCondition(cx, position, truth);
}

bool RunCompiledIndex(InterpContext* cx, TokenNode* open, int32_t* index) {
    if (!CompiledOn)
        return false;
    const Unit* unit = FastUnit(open, UnitIndex);
    TokenNode* at;
    if (unit && FastRoot(unit, cx, index, &at)) [[likely]]
        return true;
    return GeneralIndex(cx, open, index);
}

bool RunCompiledReturn(InterpContext* cx, TokenNode* token, TokenNode** position) {
    const Unit* unit = ReturnUnit(token);
    if (!unit)
        return false;
    int32_t number;
    if (unit->calls || !RootNumber(unit, cx, &number, true)) {
        bool ran = !unit->calls; // without calls: the whole-number form did not run
        Item value;
        Got got = (unit->calls ? CallValue : NodeValue)(unit->nodes, unit->root, cx, &ran, &value);
        if (got == GotNothing)
            return false;
        if (got == GotDone) {
            *position = StepPast(unit, cx);
            ReturnOperand(cx, value);
        }
        return true;
    }
    *position = StepPast(unit, cx);
    SetResult(cx, NewIntValue(number), ResultKind::New);
    return true;
}

bool SkipCompiledReturn(InterpContext* cx, TokenNode* token, TokenNode** position) {
    const Unit* unit = ReturnUnit(token);
    if (!unit)
        return false;
    *position = StepPast(unit, cx);
    return true;
}

int RunCompiledArgumentEntry(InterpContext* cx, TokenNode** at, TokenNode* close,
                             EvalEntry* entry) {
    if (!CompiledOn)
        return 0;
    const Unit* unit = ArgumentUnit(*at, close);
    if (!unit)
        return 0;
    Item value;
    if (unit->leaf) {
        const Node& leaf = unit->nodes[unit->root];
        Value* local = leaf.kind == NodeLocal ? ExistingLocal(cx->locals, leaf.slot) : nullptr;
        if (local && RoomForBinding(local)) {
            // An existing local, borrowed as the walk borrows it.
            PinValue(local);
            SetEntry(&value, EvalEntry{TOK_VALUE, Ownership::Borrowed, local, nullptr});
        } else if (leaf.kind == NodeConstant)
            SetWhole(&value, leaf.slot); // a copy of the literal
        else if (WalkLeaf(leaf, cx, &value) != GotDone)
            return -1;
    } else if (!unit->calls && RootNumber(unit, cx, &value.number, true)) {
        value.whole = true;
    } else {
        bool ran = !unit->calls; // without calls: the whole-number form did not run
        Got got = (unit->calls ? CallValue : NodeValue)(unit->nodes, unit->root, cx, &ran, &value);
        if (got != GotDone)
            return got == GotNothing ? 0 : -1;
    }
    cx->errorToken = unit->end;
    *at = unit->end;
    *entry = value.whole
                 ? EvalEntry{TOK_VALUE, Ownership::Owned, NewIntValue(value.number), nullptr}
                 : value.entry;
    return 1;
}
