/*
 * Compiles source once, in the constructor, and then answers questions from the function table of
 * the context it filled. That context lives until the destructor, so nodes handed out by
 * GlobalList must not be used after the object is gone.
 */
#include "support/Compiled.h"

#include "core/eval/InterpContext.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/TokenNode.h"
#include "core/frontend/Tokenizer.h"
#include "lib/Groups.h"
#include "support/TokenDump.h"

Compiled::Compiled(const std::string& source, bool isFile) {
    cx_ = CreateTopContext(&host_);
    RegisterBuiltinGroups(cx_);
    host_.RegisterHostGroups(cx_);
    // CompileSource takes a pointer to a non-const string, so it gets a copy.
    std::string text = source;
    ok_ = CompileSource(cx_, &text, isFile);
}

Compiled::~Compiled() { DestroyContext(cx_); }

std::string Compiled::Tokens(const char* function, bool withMarkers) const {
    FunctionDef* def = FindFunction(cx_, function ? function : GlobalInitializationName, false);
    if (!def)
        return "<no such function>";
    const TokenNode* head = def->bodyOpen;
    // Walks back from the body's opening node, so the dump also shows whatever the list holds
    // before it.
    while (head->prev)
        head = head->prev;
    return DumpTokens(head, withMarkers);
}

bool Compiled::HasFunction(const char* name) const {
    return FindFunction(cx_, name, false) != nullptr;
}

const TokenNode* Compiled::GlobalList() const {
    FunctionDef* def = FindFunction(cx_, GlobalInitializationName, false);
    return def ? def->bodyOpen : nullptr;
}
