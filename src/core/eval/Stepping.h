// The evaluator's step to the next significant token: NextToken, inline,
// because every operand, operator and statement takes it.
#pragma once

#include "core/eval/InterpContext.h"
#include "core/frontend/TokenNode.h"

// Every node stepped onto becomes the current token; nothing can look at it
// before the step ends, so only the last one is stored: the node returned,
// or the last marker of a list that ends without another token.
inline TokenNode* StepToken(TokenNode* token, InterpContext* cx) {
    TokenNode* node = token ? token->next : nullptr;
    if (!node)
        return nullptr;
    while (node->code <= LastMarkerCode) {
        TokenNode* next = node->next;
        if (!next) {
            cx->errorToken = node;
            return nullptr;
        }
        node = next;
    }
    cx->errorToken = node;
    return node;
}
