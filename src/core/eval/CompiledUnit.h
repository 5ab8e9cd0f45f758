// The compiled form of an expression or a simple statement: its nodes in one
// block (a unit), kept in the token where the code starts. Shared by the
// files that run (CompiledWhole, CompiledInteger, CompiledCalls), build
// (CompiledBuild) and enter (Compiled) the form; nothing outside them sees
// it.
#pragma once

#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Value.h"
#include "core/eval/WholeSlots.h"
#include "core/frontend/TokenNode.h"

#include <cstddef>
#include <cstdint>

namespace compiled {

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
    // `op` (++ or --) after the variable `a`: its number before the step.
    // Only in a statement without calls, which makes its steps once the
    // rest has run (RunStatement).
    NodePostfix,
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
    // A variable read as a scalar in code with postfix steps: a statement
    // that steps it (through a binding) is the walk's (RunStatement).
    bool readsScalar = false;
    // A string's byte or a character literal that the integer path reads as
    // its number, right only for its use there (TakeByteAsNumber): read
    // alone it keeps its type.
    bool fastByte = false;
    // Up to a power of two, so that a node's address is its index shifted.
    uint8_t padding[sizeof(void*) == 8 ? 3 : 23] = {};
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
    // The code steps variables (NodePostfix nodes).
    bool steps;
    // The integer path reads a byte of the statement's source as its
    // number, right for a target that holds an integer only: a fresh
    // target takes the general nodes.
    bool fastRootNumber;
    Node nodes[1];
};

constexpr uint16_t NoNode = 0xFFFF;
constexpr size_t MostNodes = 4096;
// Postfix steps in one statement that RunStatement makes.
constexpr size_t MostSteps = 8;
// Groups and prefix operators nested deeper than this are left to the walk,
// whose stack check makes very deep nesting an error instead of a crash.
constexpr int DeepestNesting = 256;

// --- Running whole numbers (CompiledWhole.cpp) ------------------------------------

[[gnu::always_inline]] inline Value* VariableOf(const Node& node, InterpContext* cx) {
    return node.kind == NodeLocal ? ExistingLocal(cx->locals, node.slot) : node.value;
}

// A value is a whole number, with `*byte` telling an element of a byte
// array (a string, mostly) from an integer: bytes compute as bytes, as the
// operators compute them, and become integers only beside one.
bool Whole(const Node* nodes, uint16_t at, InterpContext* cx, int32_t* out, bool* byte);

// A byte scalar of its own (a character literal, a variable holding one):
// it computes as a byte, as a stored byte of a string does.
bool ByteScalar(Value* value, int32_t* out, bool* byte);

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
int32_t* ElementSlot(const Node* nodes, const Node& node, InterpContext* cx);

// The existing member that a member node names, as MemberAccess would find
// it on a structure variable (or on a stored structure element of an array
// variable); null when it is not there yet or the operand is anything else
// (MemberAccess then makes it or raises).
Value* MemberOf(const Node* nodes, const Node& node, InterpContext* cx);

// A fresh variable (undefined, no array) that `v = E` makes a whole number.
bool GiveFreshNumber(Value* variable, int32_t number);

// The statement, as the operator's whole-number path does it
// (ApplyOperator, PostIncrement): the target a variable holding a whole
// number (or, for `=`, a fresh one that becomes one), a stored element or
// an existing member.
bool RunStatement(const Unit* unit, InterpContext* cx);

} // namespace compiled
