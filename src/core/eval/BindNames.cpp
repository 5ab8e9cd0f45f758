#include "core/eval/BindNames.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Scope.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/TokenNode.h"

#include <cstring>

namespace {

void AppendLocalName(FunctionDef* function, const char* name) {
    function->localNames = static_cast<char**>(ReallocateOrDie(
        function->localNames, sizeof(char*) * size_t(function->localNameCount + 1)));
    function->localNames[function->localNameCount++] = CopyText(name);
}

int32_t FindLocalName(const FunctionDef* function, const char* name) {
    for (int32_t i = 0; i < function->localNameCount; ++i) {
        if (EqualFolded(function->localNames[i], name))
            return i;
    }
    return -1;
}

// The declaration runs from the call-open token that carries the function's
// name to its partner, just before the body; its names are the parameters.
// Once they are copied the declaration is no longer needed.
void TakeParameters(FunctionDef* function) {
    TokenNode* close = PrevSignificant(function->bodyOpen);
    if (!close || close->code != TOK_CALL_CLOSE || !close->partner)
        return;
    TokenNode* open = close->partner;
    int32_t parameters = 0;
    for (TokenNode* node = open->next; node && node != close; node = node->next) {
        if (node->code == TOK_NAME) {
            AppendLocalName(function, node->operand.text);
            ++parameters;
        }
    }
    function->parameterCount = parameters;
    TokenNode* node = open;
    for (;;) {
        TokenNode* next = node->next;
        bool last = node == close;
        DeleteToken(node);
        if (last)
            break;
        node = next;
    }
}

void MakeLocal(TokenNode* node, int32_t slot) {
    FreeMemory(node->operand.text);
    node->code = TOK_LOCAL;
    node->operand.slot = slot;
}

void MakeValue(TokenNode* node, Value* value) {
    FreeMemory(node->operand.text);
    node->code = TOK_VALUE;
    node->operand.value = value;
}

[[nodiscard]] bool BindName(FunctionDef* function, InterpContext* cx, TokenNode* node,
                            bool isGlobalInitialization) {
    const char* name = node->operand.text;
    if (!isGlobalInitialization) {
        int32_t index = FindLocalName(function, name);
        if (index >= 0) {
            MakeLocal(node, index < function->parameterCount ? -(index + 1)
                                                             : index - function->parameterCount);
            return true;
        }
    }
    if (!HasLowerLetter(name)) {
        Value* variable = BindEnvironmentVariable(cx, name);
        if (!variable)
            return false;
        MakeValue(node, variable);
        return true;
    }
    if (Value* global = FindVariable(cx->globals, name)) {
        MakeValue(node, global);
    } else if (isGlobalInitialization) {
        MakeValue(node, AddVariable(cx->globals, name));
    } else {
        // Not a global now, so a local for good, even if such a global
        // appears later.
        AppendLocalName(function, name);
        MakeLocal(node, function->localNameCount - 1 - function->parameterCount);
    }
    return true;
}

} // namespace

bool BindNames(FunctionDef* function, InterpContext* cx) {
    bool isGlobalInitialization = std::strcmp(function->name, GlobalInitializationName) == 0;
    if (!isGlobalInitialization && function->parameterCount == 0 && function->localNameCount == 0)
        TakeParameters(function);
    TokenNode* end = function->bodyOpen->partner;
    for (TokenNode* node = function->bodyOpen->next; node && node != end; node = node->next) {
        if (node->code == TOK_NAME && !BindName(function, cx, node, isGlobalInitialization))
            return false;
    }
    function->prepared = 1;
    return true;
}
