// Compiled code with calls. A call has effects, so once one has run the
// walk may not run the code again. Code with calls is therefore run node by
// node (CallValue): a node whose operands are whole numbers computes as
// CompiledWhole computes it; any other value is combined by the walk's own
// operator (ApplyOperator) on the entries the walk would hold, and a leaf
// that is no whole number is evaluated by the walk alone (WalkLeaf), each
// with the current token where the walk has it. Only until the first call
// has run may a node still give up with nothing done (the walk then runs the
// whole code).
#pragma once

#include "core/eval/CompiledUnit.h"
#include "core/eval/EvalStack.h"

namespace compiled {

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

inline void SetWhole(Item* out, int32_t number) {
    out->whole = true;
    out->number = number;
}

inline void SetEntry(Item* out, const EvalEntry& entry) {
    out->whole = false;
    out->entry = entry;
}

// The value of node `at` of code with calls. `*ran` tells whether a call of
// the code has run: until then a value that is no whole number gives up
// with nothing done; from then on every node completes as the walk would.
Got CallValue(const Node* nodes, uint16_t at, InterpContext* cx, bool* ran, Item* out);

// The value of a unit's root: by CallValue when the code calls, else node by
// node as the walk would (its whole-number form has just failed).
Got UnitValue(const Unit* unit, InterpContext* cx, Item* out);

// A variable, literal, element or member evaluated by the walk alone, as
// the operand of an operator: with a prefix operator waiting, the walk
// takes the operand with its [ ] and . and nothing after it.
Got WalkLeaf(const Node& node, InterpContext* cx, Item* out);

// The truth of an operand, as the walk's TruthOf takes it with the current
// token at `token`.
bool TruthOfOperand(const Item& operand, InterpContext* cx, TokenNode* token, bool* truth);

// A statement with calls: `E;`, or `v op= E` with v a variable, as the walk
// runs it (the variable, then E, then the operator); also a statement
// without calls whose whole-number form did not run (`ran` set: every node
// then completes as the walk would).
Got RunCallStatement(const Unit* unit, InterpContext* cx, bool ran);

// The value of a return with calls becomes the call's result, as the
// walk's return statement gives it.
bool ReturnOperand(InterpContext* cx, const Item& operand);

} // namespace compiled
