#include "core/eval/Compiled.h"

#include "base/Memory.h"
#include "core/eval/ArgList.h"
#include "core/eval/Call.h"
#include "core/eval/CompiledBuild.h"
#include "core/eval/CompiledCalls.h"
#include "core/eval/CompiledInteger.h"
#include "core/eval/Errors.h"
#include "core/eval/Result.h"
#include "core/eval/ShortCuts.h"
#include "core/eval/Stepping.h"

#ifndef ORVAN_COMPILED
#define ORVAN_COMPILED ORVAN_SHORTCUTS
#endif

using namespace compiled;

namespace {

constexpr bool CompiledOn = ORVAN_COMPILED != 0;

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
    Item value;
    Got got = UnitValue(unit, cx, &value);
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

// A statement unit that CallValue can finish, run by it: 1, 0 or -1 as
// RunCompiledCallStatement gives them.
int CallStatementRun(const Unit* unit, InterpContext* cx, TokenNode** position) {
    Got got = RunCallStatement(unit, cx, !unit->calls);
    if (got == GotNothing)
        return 0;
    if (got == GotFailed)
        return -1;
    StatementEnd(unit, cx, position);
    return 1;
}

[[gnu::always_inline]] inline const Unit* ArgumentUnit(TokenNode* first, TokenNode* close) {
    bool compiled;
    const Unit* unit = KeptUnit(first, UnitArgument, &compiled);
    return compiled ? unit : CompileArgument(first, close);
}

} // namespace

bool CompiledFormsOn() { return CompiledOn; }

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
    return CallStatementRun(unit, cx, position);
}

const compiled::Unit* CallStatementUnit(TokenNode* first) {
    if (!CompiledOn)
        return nullptr;
    bool compiled;
    const Unit* unit = KeptUnit(first, UnitStatement, &compiled);
    if (!compiled)
        unit = CompileStatement(first);
    // A unit on the integer path is kept and run by its caller as it is.
    return unit && unit->kind == UnitStatement && unit->general && !unit->fast ? unit : nullptr;
}

int RunCallStatementUnit(const compiled::Unit* unit, InterpContext* cx, TokenNode** position) {
    if (!unit->calls && RunStatement(unit, cx)) {
        StatementEnd(unit, cx, position);
        return 1;
    }
    return CallStatementRun(unit, cx, position);
}

// The general entries below run when the integer path has just given up
// on the unit (or it was compiled now): they go to the general nodes at
// once rather than try that path a second time.
[[gnu::noinline]] bool GeneralGroupCondition(InterpContext* cx, TokenNode** position, bool* truth) {
    TokenNode* open = *position;
    bool compiled;
    const Unit* unit = KeptUnit(open, UnitGroupCondition, &compiled);
    if (!compiled)
        unit = CompileExpression(open, UnitGroupCondition, NextSignificant(open), open->partner, 0);
    if (!unit)
        return false;
    int32_t number;
    if (unit->calls || !NumberOperand(unit->nodes, unit->root, cx, &number))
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
    if (unit->calls || !NumberOperand(unit->nodes, unit->root, cx, &number))
        return CallTruth(unit, cx, position, false, truth);
    *truth = number != 0;
    cx->errorToken = unit->end;
    *position = unit->end;
    return true;
}

namespace {

[[gnu::noinline]] bool GeneralIndex(InterpContext* cx, TokenNode* open, int32_t* index) {
    bool compiled;
    const Unit* unit = KeptUnit(open, UnitIndex, &compiled);
    if (!compiled)
        unit = CompileExpression(open, UnitIndex, NextSignificant(open), open->partner, 0);
    if (!unit || !NumberOperand(unit->nodes, unit->root, cx, index))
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
        Item value;
        Got got = UnitValue(unit, cx, &value);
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

namespace {

// A leaf or whole-number argument pushed on `list` (see
// RunCompiledArguments); any other value left in `*entry` for PassArgument.
// ArgumentNone when the argument has no compiled form.
enum ArgumentRun { ArgumentFailed, ArgumentNone, ArgumentPushed, ArgumentEntry };

// The element reference that the walk makes of an element argument `a[E]`
// (Index): for an array variable and an index on the integer path; null
// for anything else, which the walk evaluates.
Value* ElementArgument(const Node* nodes, const Node& node, InterpContext* cx) {
    Value* array = VariableOf(nodes[node.a], cx);
    if (!array || !array->IsLvalue() || array->IsElement() || array->block->dimensions == 0 ||
        !RoomForBinding(array))
        return nullptr;
    int32_t index;
    if (!FastOperand(nodes, node.fastB, cx, &index))
        return nullptr;
    return ElementOf(array, index, true);
}

[[gnu::always_inline]] inline ArgumentRun CompiledArgument(InterpContext* cx, const Unit* unit,
                                                           ArgList* list, bool byValue,
                                                           uint8_t* shared, EvalEntry* entry) {
    Item value;
    if (unit->leaf) {
        const Node& leaf = unit->nodes[unit->root];
        Value* local = leaf.kind == NodeLocal ? ExistingLocal(cx->locals, leaf.slot) : nullptr;
        if (local && RoomForBinding(local)) {
            // Borrowed as the walk borrows it: by reference, or copied by
            // PassArgument.
            PinValue(local);
            if (!byValue) {
                PushPinnedArgument(list, local);
                *shared |=
                    local->Bindings() > MaxBindings / 2 ? SharedBind | SharedCheck : SharedBind;
                return ArgumentPushed;
            }
            *entry = EvalEntry{TOK_VALUE, Ownership::Borrowed, local, nullptr};
            return ArgumentEntry;
        }
        if (leaf.kind == NodeElement) {
            if (Value* element = ElementArgument(unit->nodes, leaf, cx)) {
                *entry = EvalEntry{TOK_VALUE, Ownership::Owned, element, nullptr};
                return ArgumentEntry;
            }
        }
        if (leaf.kind == NodeConstant)
            SetWhole(&value, leaf.slot); // a copy of the literal
        else if (WalkLeaf(leaf, cx, &value) != GotDone)
            return ArgumentFailed;
    } else if (!unit->calls && RootNumber(unit, cx, &value.number, true)) {
        value.whole = true;
    } else {
        Got got = UnitValue(unit, cx, &value);
        if (got != GotDone)
            return got == GotNothing ? ArgumentNone : ArgumentFailed;
    }
    if (value.whole) {
        // A temporary nobody else sees: already the copy, bound for the call.
        Value* number = NewIntValue(value.number);
        AddBinding(number);
        PushEntry(list, number, OwnedEntry);
        return ArgumentPushed;
    }
    *entry = value.entry;
    return ArgumentEntry;
}

} // namespace

namespace {

// The compiled forms of a call's arguments, found by the first run that
// compiles every one of them and kept in the call's closing parenthesis,
// which keys no other form: the tokens of a call do not move once its body
// has run, so later runs go from form to form without stepping over them.
struct PlanEntry {
    const Unit* unit;
    TokenNode* first; // the argument's first token, after the = of one by value
    bool byValue;
};

constexpr uint8_t PlanMagic = 0xCA; // never a unit kind or a flow form's mark
constexpr int MostPlanned = 16;

struct ArgumentPlan {
    uint8_t magic;
    uint16_t count;
    PlanEntry entries[1];
};

void KeepPlan(TokenNode* close, const PlanEntry* entries, int count) {
    size_t size = sizeof(ArgumentPlan) + sizeof(PlanEntry) * (count ? count - 1 : 0);
    auto* plan = static_cast<ArgumentPlan*>(AllocateOrDie(size));
    plan->magic = PlanMagic;
    plan->count = static_cast<uint16_t>(count);
    for (int i = 0; i < count; ++i)
        plan->entries[i] = entries[i];
    close->compiled = plan;
}

// One argument by its compiled form, the walk's evaluation when the form
// gives up with nothing done; `*at` is then on its comma or the closing
// parenthesis of the call at `open`.
[[gnu::always_inline]] inline bool PassCompiled(InterpContext* cx, const Unit* unit, TokenNode** at,
                                                TokenNode* open, ArgList* list, int number,
                                                bool byValue, uint8_t* shared) {
    EvalEntry entry;
    ArgumentRun run = CompiledArgument(cx, unit, list, byValue, shared, &entry);
    if (run == ArgumentNone)
        return PassArgument(cx, list, at, open->partner, number, byValue, open->operand.function,
                            shared);
    if (run == ArgumentFailed)
        return false;
    cx->errorToken = unit->end;
    *at = unit->end;
    return run == ArgumentPushed ||
           PassArgumentEntry(cx, list, entry, byValue, open->operand.function, number, shared);
}

bool RunPlan(InterpContext* cx, const ArgumentPlan* plan, TokenNode* open, ArgList* list,
             uint8_t* shared) {
    // The current token goes where stepping over the commas would put it.
    cx->errorToken = open->partner;
    for (int i = 0, count = plan->count; i < count; ++i) {
        const PlanEntry& entry = plan->entries[i];
        TokenNode* at = entry.first;
        cx->errorToken = at;
        if (!PassCompiled(cx, entry.unit, &at, open, list, i + 1, entry.byValue, shared))
            return false;
    }
    return true;
}

} // namespace

bool RunCompiledArguments(InterpContext* cx, TokenNode* open, ArgList* list, uint8_t* shared) {
    TokenNode* close = open->partner;
    if (const auto* plan = static_cast<const ArgumentPlan*>(CompiledOn ? close->compiled : nullptr);
        plan && plan->magic == PlanMagic) [[likely]]
        return RunPlan(cx, plan, open, list, shared);
    PlanEntry planned[MostPlanned];
    bool plannable = true;
    TokenNode* at = StepToken(open, cx);
    int number = 1;
    for (; at != close; ++number) {
        bool byValue;
        if (!ArgumentStart(cx, &at, close, number, &byValue))
            return false;
        const Unit* unit = CompiledOn ? ArgumentUnit(at, close) : nullptr;
        plannable = plannable && unit && number <= MostPlanned;
        if (plannable)
            planned[number - 1] = PlanEntry{unit, at, byValue};
        bool passed = unit ? PassCompiled(cx, unit, &at, open, list, number, byValue, shared)
                           : PassArgument(cx, list, &at, close, number, byValue,
                                          open->operand.function, shared);
        if (!passed || !StepOverComma(cx, &at, close, number))
            return false;
    }
    if (CompiledOn && plannable && !close->compiled)
        KeepPlan(close, planned, number - 1);
    return true;
}
