// Calls: every call, written in a script or made by a builtin or a host,
// goes through CallFunction, which runs the function in a call context under
// the caller and carries the outcome and the returned value back.
#pragma once

#include "core/eval/EvalStack.h"
#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/WholeSlots.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/TokenCodes.h"
#include "core/frontend/TokenNode.h"

#include <cstdint>

struct ArgList;
struct FunctionDef;
struct InterpContext;
struct TokenNode;
struct Value;
class EvalStack;

// Calls `function` with the `count` arguments of `list`: the arguments are
// bound once more for the call (so every parameter is an Lvalue), a script
// function runs its body, a builtin its handler; an exit or error of the
// call becomes the caller's. Returns whether a value was returned; it is
// then on top of the list (borrowed for a Reference result, else owned).
bool CallFunction(FunctionDef* function, InterpContext* caller, ArgList* list, uint32_t count);

// CallFunction with the list's own count. `*result` is the returned value,
// still owned by the list, or null. True when the caller's run state is
// Normal afterwards.
bool CallWithList(Value** result, ArgList* list, FunctionDef* function, InterpContext* cx);

// The call written at `callToken` (a TOK_CALL_RESOLVED): evaluates the
// arguments left to right (variables by reference, everything else and `=x`
// by value; 1501 for an argument that does not evaluate), calls, and moves
// the returned value onto `stack`. Returns whether a value was pushed.
bool EvaluateCall(InterpContext* cx, EvalStack& stack, TokenNode* callToken);

// EvaluateCall with the returned value handed back in `*entry` as the stack
// would hold it (owned, or borrowed and pinned) instead of pushed.
bool CallWritten(InterpContext* cx, TokenNode* callToken, EvalEntry* entry);

// What a call must do for its arguments that are not temporaries (see
// CallWritten): give them the call's binding (SharedBind), once it has
// checked that each has room for it (SharedCheck), unless every one was
// pushed with its count far below the limit.
// SharedLiteral: a literal string went uncopied to a builtin that only
// reads it (PassArgumentEntry).
enum : uint8_t { SharedNone = 0, SharedBind = 1, SharedCheck = 2, SharedLiteral = 4 };

// An argument's value, as the stack of its evaluation held it, pushed on
// `list` as the walk passes it: by value (a copy, or a temporary that is
// one already) or by reference; a temporary is bound for the call, a
// variable pinned (`*shared` then asks for both steps). The list takes the
// entry over. False when it cannot be copied (the error is raised). A
// literal string that `callee`, a builtin, only reads as argument `number`
// goes uncopied (SharedLiteral).
bool PassArgumentEntry(InterpContext* cx, ArgList* list, const EvalEntry& entry, bool byValue,
                       const FunctionDef* callee, int number, uint8_t* shared);

// The start of argument `number` at `*at`: an `=` before it (pass by
// value) stepped over into `*byValue`; false, with 1501 raised, where no
// argument is there.
bool ArgumentStart(InterpContext* cx, TokenNode** at, TokenNode* close, int number, bool* byValue);

// Past the comma after argument `number` (nothing at `close`); false, with
// 1501 raised for the next argument, when no argument follows the comma.
bool StepOverComma(InterpContext* cx, TokenNode** at, TokenNode* close, int number);

// The argument at `*at`, evaluated by the walk up to its comma or `close`
// and passed (PassArgumentEntry): false when it does not evaluate (1501,
// naming argument `number`) or cannot be copied.
bool PassArgument(InterpContext* cx, ArgList* list, TokenNode** at, TokenNode* close, int number,
                  bool byValue, const FunctionDef* callee, uint8_t* shared);

// Resolves the call at `open` to its function: by name when it is a
// TOK_CALL_OPEN (which becomes a TOK_CALL_RESOLVED), and again when its
// function was replaced or removed. False (1403 raised) when no function
// has the name.
bool ResolveCall(InterpContext* cx, TokenNode* open);

// PushCallOperand with the value (or the placeholder) handed back in
// `*entry` instead of pushed; false, with nothing to release, when the
// call or its resolution fails.
inline bool CallOperandEntry(InterpContext* cx, TokenNode* open, EvalEntry* entry) {
    if ((open->code == TOK_CALL_OPEN || open->operand.function->detached) && !ResolveCall(cx, open))
        return false;
    bool returned = CallWritten(cx, open, entry);
    if (cx->runState != RunState::Normal) {
        if (returned && entry->ownership != Ownership::Token)
            ReleaseEntry(*entry);
        return false;
    }
    if (!returned) // void: using it raises 1608
        *entry = EvalEntry{TOK_VALUE, Ownership::Owned, NewValue(TypeUndefined, 0), nullptr};
    return true;
}

// The call operand at `open` (TOK_CALL_OPEN or TOK_CALL_RESOLVED), executed:
// resolved when it needs it, evaluated, and its value pushed, or a
// placeholder for a function that returns nothing (using it raises 1608).
// False when the call or its resolution fails; the current token is left
// where the call left it.
inline bool PushCallOperand(InterpContext* cx, EvalStack& stack, TokenNode* open) {
    if ((open->code == TOK_CALL_OPEN || open->operand.function->detached) && !ResolveCall(cx, open))
        return false;
    bool returned = EvaluateCall(cx, stack, open);
    if (cx->runState != RunState::Normal)
        return false;
    if (!returned)
        stack.PushPlaceholder(); // void: using it raises 1608
    return true;
}

// Runs a script function's body in its call context `cx`: binds its names on
// the first call, gives the call its local slots, runs the statements and
// runs the body again for each goto (1405 when a label is not found).
void RunScriptFunction(FunctionDef* function, InterpContext* cx);
