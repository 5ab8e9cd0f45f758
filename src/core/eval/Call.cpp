#include "core/eval/Call.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/api/Builtin.h"
#include "core/eval/ArgList.h"
#include "core/eval/BindNames.h"
#include "core/eval/Compiled.h"
#include "core/eval/CompiledFlow.h"
#include "core/eval/Errors.h"
#include "core/eval/EvalStack.h"
#include "core/eval/Expression.h"
#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Result.h"
#include "core/eval/ShortCuts.h"
#include "core/eval/Statement.h"
#include "core/eval/StatementChecks.h"
#include "core/eval/Stepping.h"
#include "core/eval/Value.h"
#include "core/eval/WholeSlots.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/TokenNode.h"

#include <cstring>

namespace {

// Locals of most functions fit here, on the machine stack of the call.
constexpr uint32_t InlineSlots = 16;
// How many locals a call makes as it starts (see RunScriptFunction).
constexpr uint32_t EarlyLocals = 8;

// A call context owns no table, so it needs no record of its own on the
// heap: it lives in RunCall's frame. The fields are those that
// CreateChildContext sets for an empty own-mask, each written once (the
// record is not cleared first), except the exit code: only RequestExit
// gives a context the Exit state, and it sets the code with it, which is
// read in no other state.
[[gnu::always_inline]] inline void StartCallContext(InterpContext* call, InterpContext* caller,
                                                    FunctionDef* function, ArgList* list,
                                                    uint32_t count) {
    InheritFromParent(call, caller);
    call->parent = caller;
    call->child = nullptr;
    call->ownMask = 0;
    call->resultKind = ResultKind::New;
    call->args = list;
    call->argCount = count;
    call->function = function;
    call->result = nullptr;
    call->locals = nullptr;
    call->runState = RunState::Normal;
    call->groupState = nullptr;
    static uint64_t lastCallSerial = 0;
    call->callSerial = ++lastCallSerial;
    caller->child = call;
}

// Runs the body from its first statement, again for as long as a goto
// leaves a label pending.
[[gnu::always_inline]] inline void RunBody(FunctionDef* function, InterpContext* cx) {
    BodyRun run{cx, nullptr};
    // The first run goes through the body's flow form; one that a goto
    // left with a label pending is the walk's, as every search is.
    uint16_t outcome = RunFlowBody(run, function->bodyOpen);
    bool flow = outcome != NoFlowForm;
    if (outcome == 0) // at the closing brace, which the walk checks as a statement
        outcome = StatementChecks(cx) ? uint16_t(OutBlockEnd) : uint16_t(cx->runState);
    for (;;) {
        if (!flow) {
            TokenNode* at = StepToken(function->bodyOpen, cx);
            outcome = ExecuteStatements(run, &at, FunctionBodyMask, true);
        }
        flow = false;
        if (cx->runState != RunState::Normal)
            return;
        if (outcome == OutGoto)
            continue; // run again with the label pending
        if (run.pendingLabel)
            RaiseIfNormal(cx, ErrorNumber::LabelNotFound, run.pendingLabel);
        return;
    }
}

// The binding that makes each argument of a call an Lvalue (a parameter) for
// as long as the call runs. EvaluateCall gives it to a temporary (a copy or
// a computed value, which no one but the list sees) as it pushes it, and
// to a variable, whose count others read, just before the call, as
// RunCall would; the list takes every one back as it is cleared after the
// call. A call whose arguments are all temporaries so needs no pass of its
// own over them.
inline void PushBoundArgument(ArgList* list, Value* value) {
    AddBinding(value);
    PushEntry(list, value, OwnedEntry);
}

// Whether every argument can take the call's binding. A handle counts at
// most MaxBindings bindings; only a variable passed on by reference through
// tens of thousands of nested calls comes near that, so a call that would
// go beyond it fails as runaway recursion does (8000) instead of letting the
// count run into the element flag. A handle may stand in the list more than
// once, so each must have room for as many bindings as the list has entries.
bool RoomForBindings(Value* const* values, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (values[i]->Bindings() > MaxBindings - int(count))
            return false;
    }
    return true;
}

// The call's binding of every argument that is not a temporary.
void BindSharedArguments(ArgList* list) {
    for (uint32_t i = 0, count = list->count; i < count; ++i) {
        if (list->owned[i] != OwnedEntry)
            AddBinding(list->values[i]);
    }
}

// ClearArgList for a list whose call did not start: only the temporaries
// were bound.
void ClearPendingArgList(ArgList* list) {
    for (uint32_t i = 0, count = list->count; i < count; ++i) {
        if (list->owned[i] == OwnedEntry)
            DropBinding(list->values[i]);
    }
    ClearArgList(list);
}

// ClearArgList for a list whose call ran (every argument bound), each
// binding taken back as its entry is let go of.
[[gnu::always_inline]] inline void ClearBoundArgList(ArgList* list) {
    uint32_t count = list->count;
    list->count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Value* value = list->values[i];
        DropBinding(value);
        uint8_t kind = list->owned[i];
        if (kind == OwnedEntry &&
            value->Bindings() == 0) { // else a body holds it (ReleaseArgument)
            ReleaseValue(value);
        } else if (kind == PinnedEntry) {
            // UnpinValue, in place: a variable passed on is the commonest
            // argument after a temporary.
            DropBinding(value);
            if (value->bindingWord == 0)
                ReleaseValue(value); // its owner let go of it while it was pinned
        }
    }
    if (list->values != list->inlineValues)
        ShrinkArgList(list);
}

// A new value for an argument passed by value: a copy of `value` as Assign
// (AssignText for a literal string) makes it, or a new undefined value for
// an undefined one. Null when the copy cannot be made (the error is raised).
Value* CopyArgument(InterpContext* cx, Value* value) {
    if (Value* number = CopyOfNumber(value))
        return number;
    Value* copy = NewValue(TypeUndefined, 0);
    bool copied = TypeOf(value) == TypeUndefined ||
                  (value->isLiteralText ? AssignText(copy, cx, value) : Assign(copy, cx, value));
    if (!copied) {
        ReleaseValue(copy);
        return nullptr;
    }
    return copy;
}

// Whether `function` is a builtin that only reads argument `number` (from
// 1; BuiltinEntry::reads).
bool ReadsArgument(const FunctionDef* function, int number) {
    return !function->isScript && number <= 8 && (function->entry->reads >> (number - 1)) & 1;
}

// The literal strings that went uncopied to a builtin (PassArgumentEntry)
// get their copies after all where the call now goes to a function that
// does not only read them: an argument replaced or removed the function.
// False when one cannot be made (the error is raised).
bool CopyUnreadLiterals(InterpContext* cx, ArgList* list, const FunctionDef* callee) {
    for (uint32_t i = 0; i < list->count; ++i) {
        Value* value = list->values[i];
        if (list->owned[i] != BorrowedEntry || !value->isLiteralText ||
            ReadsArgument(callee, int(i) + 1))
            continue;
        Value* copy = CopyArgument(cx, value);
        if (!copy)
            return false;
        AddBinding(copy);
        list->values[i] = copy;
        list->owned[i] = OwnedEntry;
    }
    return true;
}

// RunScriptFunction, inline in RunCall: a call of a script function then
// takes one frame up to its statements.
[[gnu::always_inline]] inline void RunScript(FunctionDef* function, InterpContext* cx,
                                             ArgList* list, uint32_t count) {
    if (!function->prepared && !BindNames(function, cx)) {
        RaiseError(cx, ErrorNumber::None);
        return;
    }
    uint32_t slotCount = function->localNameCount > function->parameterCount
                             ? uint32_t(function->localNameCount - function->parameterCount)
                             : 0;
    Value* inlineSlots[InlineSlots];
    LocalSlots locals;
    locals.slotCount = slotCount;
    locals.slots = slotCount <= InlineSlots
                       ? inlineSlots
                       : static_cast<Value**>(AllocateOrDie(sizeof(Value*) * slotCount));
    // The first locals get their undefined values now rather than at their
    // first use: a body nearly always uses the locals it names first, and
    // the statement and operand short cuts then find them as existing
    // variables, a fresh one included. The rest (a body with many locals
    // may use few of them in one call) are made when first used.
    uint32_t early = slotCount < EarlyLocals ? slotCount : EarlyLocals;
    for (uint32_t i = 0; i < early; ++i) {
        Value* value = NewValue(TypeUndefined, 0);
        AddBinding(value);
        locals.slots[i] = value;
    }
    if (slotCount > early)
        std::memset(locals.slots + early, 0, sizeof(Value*) * (slotCount - early));
    // Parameter i is argument i itself: the slots look at the list directly.
    locals.argumentCount = count;
    locals.arguments = list ? list->values : nullptr;
    cx->locals = &locals;

    RunBody(function, cx);

    cx->locals = nullptr;
    for (uint32_t i = 0; i < slotCount; ++i) {
        if (locals.slots[i])
            ReleaseLocal(locals.slots[i]);
    }
    if (locals.slots != inlineSlots)
        FreeMemory(locals.slots);
}

// CallFunction up to the returned value, which is handed back instead of
// being pushed on the list: null for none, else `*owned` tells whether the
// caller now owns it (false for a Reference result).
// Inline in EvaluateCall, so that a call written in a script takes one
// frame from its arguments to its first statement.
// With `bound` the arguments are bound already (PushBoundArgument) and stay
// bound for the caller to clear.
template <bool bound>
[[gnu::always_inline]] inline Value* RunCall(FunctionDef* function, InterpContext* caller,
                                             ArgList* list, uint32_t count, bool* owned) {
    if (!bound && count && !RoomForBindings(list->values, count)) [[unlikely]] {
        RaiseText(caller, MessageText(ErrorNumber::StackTooLow));
        *owned = false;
        return nullptr;
    }
    HoldFunction(function); // replacing it while it runs must not free its tokens
    InterpContext call;
    StartCallContext(&call, caller, function, list, count);
    if (!bound && count) {
        for (Value **at = list->values, **end = at + count; at != end; ++at)
            AddBinding(*at);
    }

    if (function->isScript)
        RunScript(function, &call, list, count);
    else
        CallBuiltin(function, &call);

    if (call.runState == RunState::Exit)
        RequestExit(caller, call.exitCode);
    caller->runState = call.runState;
    if (!bound && count) {
        for (Value **at = list->values, **end = at + count; at != end; ++at)
            DropBinding(*at);
    }
    Value* result = call.result;
    *owned = call.resultKind != ResultKind::Reference;
    // A call context owns no table (nothing but CreateChildContext gives a
    // context an own-mask); once its locals are gone, ending it only
    // unlinks it.
    if (call.locals)
        EndContext(&call);
    else if (caller->child == &call)
        caller->child = nullptr;
    ReleaseFunction(function);
    return result;
}

// An argument's value, as the stack of its evaluation held it, pushed on
// the list by value or by reference (a temporary bound, see
// PushBoundArgument); the list takes the entry over. False when it cannot
// be copied (the error is raised). A literal string that `callee` only
// reads as argument `number` (see ReadsArgument) is passed as it is, and
// `*literal` set: nothing can tell it from a copy made for the call.
bool PassEntry(InterpContext* cx, ArgList* list, const EvalEntry& entry, bool byValue,
               const FunctionDef* callee, int number, bool* literal) {
    Value* value = entry.value;
    if (callee && value->isLiteralText && entry.ownership == Ownership::Token &&
        ReadsArgument(callee, number)) {
        PushArgument(list, value, false); // bound with the shared arguments
        *literal = true;
    } else if (!value->IsLvalue() && !value->isLiteralText && entry.ownership == Ownership::Owned) {
        // A temporary that nobody else holds is already the copy.
        PushBoundArgument(list, value);
    } else if (byValue || !value->IsLvalue()) {
        Value* copy = CopyArgument(cx, value);
        if (entry.ownership != Ownership::Token)
            ReleaseEntry(entry);
        if (!copy)
            return false;
        PushBoundArgument(list, copy);
    } else if (entry.ownership == Ownership::Borrowed) {
        // By reference. An element reference is a handle of its own,
        // which the list takes over; variables stay their owners'.
        PushPinnedArgument(list, value); // the stack's pin goes with it
    } else if (entry.ownership == Ownership::Owned) {
        PushBoundArgument(list, value);
    } else {
        PushArgument(list, value, false);
    }
    return true;
}

// Any other argument: evaluated on a stack of its own up to its comma or
// the closing parenthesis, then passed (PassArgumentEntry). False when it
// does not evaluate (1501) or cannot be copied.
bool PassEvaluated(InterpContext* cx, ArgList* list, TokenNode** at, TokenNode* close, int number,
                   bool byValue, const FunctionDef* callee, bool* literal) {
    EvalStack argument;
    bool produced = false;
    bool ok = Evaluate(cx, argument, at, close, &produced, true, false, true);
    if (!ok || !produced || (*at != close && (*at)->code != TOK_ARG_COMMA))
        return RaiseIfNormal(cx, ErrorNumber::CallArgumentFailed, number);
    return PassEntry(cx, list, argument.Take(), byValue, callee, number, literal);
}

// The shared marks of the entry just pushed.
void MarkShared(const ArgList* list, bool literal, uint8_t* shared) {
    if (list->owned[list->count - 1] != OwnedEntry)
        *shared |= SharedBind | SharedCheck;
    if (literal)
        *shared |= SharedLiteral;
}

} // namespace

bool PassArgumentEntry(InterpContext* cx, ArgList* list, const EvalEntry& entry, bool byValue,
                       const FunctionDef* callee, int number, uint8_t* shared) {
    bool literal = false;
    if (!PassEntry(cx, list, entry, byValue, callee, number, &literal))
        return false;
    MarkShared(list, literal, shared);
    return true;
}

bool PassArgument(InterpContext* cx, ArgList* list, TokenNode** at, TokenNode* close, int number,
                  bool byValue, const FunctionDef* callee, uint8_t* shared) {
    bool literal = false;
    if (!PassEvaluated(cx, list, at, close, number, byValue, callee, &literal))
        return false;
    MarkShared(list, literal, shared);
    return true;
}

void RunScriptFunction(FunctionDef* function, InterpContext* cx) {
    RunScript(function, cx, cx->args, cx->argCount);
}

bool CallFunction(FunctionDef* function, InterpContext* caller, ArgList* list, uint32_t count) {
    bool owned = false;
    Value* result = RunCall<false>(function, caller, list, count, &owned);
    if (!result)
        return false;
    PushArgument(list, result, owned);
    return true;
}

bool CallWithList(Value** result, ArgList* list, FunctionDef* function, InterpContext* cx) {
    bool owned = false;
    Value* value = RunCall<false>(function, cx, list, list->count, &owned);
    if (value)
        PushArgument(list, value, owned);
    *result = value;
    return cx->runState == RunState::Normal;
}

bool EvaluateCall(InterpContext* cx, EvalStack& stack, TokenNode* callToken) {
    EvalEntry entry;
    if (!CallWritten(cx, callToken, &entry))
        return false;
    evalArena.Push() = entry; // pinned already when borrowed
    return true;
}

bool StepOverComma(InterpContext* cx, TokenNode** at, TokenNode* close, int number) {
    if (*at == close)
        return true;
    *at = StepToken(*at, cx);
    if (*at == close) // a comma with no argument after it
        return RaiseIfNormal(cx, ErrorNumber::CallArgumentFailed, number + 1);
    return true;
}

bool ArgumentStart(InterpContext* cx, TokenNode** at, TokenNode* close, int number, bool* byValue) {
    *byValue = false;
    if (*at && (*at)->code == TOK_ASSIGN) {
        *byValue = true;
        *at = StepToken(*at, cx);
    }
    if (!*at || *at == close || (*at)->code == TOK_ARG_COMMA)
        return RaiseIfNormal(cx, ErrorNumber::CallArgumentFailed, number);
    return true;
}

// The arguments of the call at `open`, as RunCompiledArguments passes them,
// each evaluated by the walk.
bool WalkArguments(InterpContext* cx, TokenNode* open, ArgList* list, uint8_t* shared) {
    TokenNode* close = open->partner;
    TokenNode* at = StepToken(open, cx);
    for (int number = 1; at != close; ++number) {
        bool byValue;
        if (!ArgumentStart(cx, &at, close, number, &byValue))
            return false;
        if (!PassArgument(cx, list, &at, close, number, byValue, open->operand.function, shared) ||
            !StepOverComma(cx, &at, close, number))
            return false;
    }
    return true;
}

bool CallWritten(InterpContext* cx, TokenNode* callToken, EvalEntry* entry) {
    ArgList list;
    uint8_t shared = SharedNone; // a variable among the arguments (BindSharedArguments)
    // RunCompiledArguments walks every argument when the forms are off.
    bool passed = ShortCutsOn ? RunCompiledArguments(cx, callToken, &list, &shared)
                              : WalkArguments(cx, callToken, &list, &shared);
    if (!passed) {
        ClearPendingArgList(&list);
        return false;
    }
    if ((shared & SharedLiteral) && !CopyUnreadLiterals(cx, &list, callToken->operand.function)) {
        ClearPendingArgList(&list);
        return false;
    }
    if (shared) {
        // Each entry adds at most one binding to a handle, so one pushed
        // with at most half the limit has room when the list is short.
        bool check = (shared & SharedCheck) || list.count > MaxBindings / 4;
        if (check && !RoomForBindings(list.values, list.count)) [[unlikely]] {
            RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
            ClearPendingArgList(&list);
            return false;
        }
        BindSharedArguments(&list);
    }
    bool owned = false;
    Value* result = RunCall<true>(callToken->operand.function, cx, &list, list.count, &owned);
    if (result && !owned && !RoomForBinding(result)) [[unlikely]] {
        RaiseText(cx, MessageText(ErrorNumber::StackTooLow));
        result = nullptr;
    }
    if (result) {
        if (!owned)
            PinValue(result);
        *entry =
            EvalEntry{TOK_VALUE, owned ? Ownership::Owned : Ownership::Borrowed, result, nullptr};
    }
    ClearBoundArgList(&list);
    return result != nullptr;
}

bool ResolveCall(InterpContext* cx, TokenNode* open) {
    if (open->code == TOK_CALL_OPEN) {
        FunctionDef* function = FindFunction(cx, open->operand.text, true);
        if (!function)
            return false;
        // Resolved once: later evaluations of this call skip the lookup.
        FreeMemory(open->operand.text);
        open->code = TOK_CALL_RESOLVED;
        open->operand.function = function;
        return true;
    }
    // The function was replaced or removed since this call was resolved:
    // the call goes to whatever now has its name.
    FunctionDef* function = FindFunction(cx, open->operand.function->name, true);
    if (!function)
        return false;
    open->operand.function = function;
    return true;
}
