// The evaluator's step to the next significant token: NextToken, inline,
// because every operand, operator and statement takes it.
#pragma once

#include "eval/InterpContext.h"
#include "frontend/TokenNode.h"

inline TokenNode* StepToken(TokenNode* token, InterpContext* cx) {
    for (TokenNode* node = token ? token->next : nullptr; node; node = node->next) {
        cx->errorToken = node;
        if (node->code > LastMarkerCode)
            return node;
    }
    return nullptr;
}
