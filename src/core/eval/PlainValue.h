// The variable a plain operand token stands for: the first step of every
// short path, inline in each.
#pragma once

#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/frontend/TokenNode.h"

// A global's or literal's own handle, an existing local, or null for any
// other token (and for a local not made yet).
[[gnu::always_inline]] inline Value* PlainValue(InterpContext* cx, TokenNode* token) {
    if (token->code == TOK_VALUE)
        return token->operand.value;
    if (token->code == TOK_LOCAL)
        return ExistingLocal(cx->locals, token->operand.slot);
    return nullptr;
}
