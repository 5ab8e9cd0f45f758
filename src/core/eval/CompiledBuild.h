// Compiling the compiled form: an expression, a statement or an argument,
// from its tokens into a unit kept in its first (or key) token. Code the
// form does not cover is refused, and the refusal is kept too, so that the
// code is looked at once.
#pragma once

#include "core/eval/CompiledUnit.h"

namespace compiled {

// An expression from `first` that ends at `end` (or, when `end` is null,
// at a token of `endCode`), compiled for `key`.
const Unit* CompileExpression(TokenNode* key, UnitKind kind, TokenNode* first, TokenNode* end,
                              TokenCode endCode);

// `v op= E`, `v++`, `++v` and the like, v a variable or `a[E]`, up to a
// semicolon or (a for's increment) a closing parenthesis.
const Unit* CompileStatement(TokenNode* first);

// The form of the argument at `first`, compiled the first time.
const Unit* CompileArgument(TokenNode* first, TokenNode* close);

// Steps past the end of `unit`, as StepToken(unit->end) would.
[[gnu::always_inline]] inline TokenNode* StepPast(const Unit* unit, InterpContext* cx) {
    if (unit->afterMark)
        cx->errorToken = unit->afterMark;
    return unit->after;
}

// The form kept in `key` when it is of `kind`; `compiled` is then true, and
// false when the key has none yet.
[[gnu::always_inline]] inline const Unit* KeptUnit(TokenNode* key, UnitKind kind, bool* compiled) {
    const Unit* unit = static_cast<const Unit*>(key->compiled);
    *compiled = unit != nullptr;
    return unit && unit->kind == kind ? unit : nullptr;
}

} // namespace compiled
