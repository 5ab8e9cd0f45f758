// The token stream: doubly linked lists of token nodes with partner links.
//
// Each function's list is owned by its FunctionDef. Nodes come from a
// free-list pool that hands them out in address order while a compile runs,
// so walking a freshly compiled body touches neighbouring memory.
#pragma once

#include "core/frontend/TokenCodes.h"

#include <cstdint>

struct Value;
struct FunctionDef;
struct InterpContext;

union TokenOperand {
    void* pointer;
    char* text;            // TOK_FILE, TOK_NAME, TOK_LABEL, TOK_GOTO, TOK_CALL_OPEN, TOK_MEMBER
    Value* value;          // TOK_VALUE
    FunctionDef* function; // TOK_CALL_RESOLVED
    int32_t slot;          // TOK_LOCAL
    uint32_t line;         // TOK_LINE
};

struct TokenNode {
    TokenCode code;
    TokenOperand operand;
    // The evaluator's compiled form of the code that starts here
    // (eval/Compiled.h), one block freed with the node; null until that
    // code first runs.
    void* compiled;
    TokenNode* prev;
    TokenNode* next;
    TokenNode* partner;
};

// Allocates a TOK_EMPTY node linked directly after `after` (or the first node
// of a new list when `after` is null).
TokenNode* NewTokenAfter(TokenNode* after);

// Releases the operand (owned strings; literal values that no variable is
// bound to) and unlinks the node, joining its neighbours.
void DeleteToken(TokenNode* node);

// Deletes the whole list that `node` belongs to.
void DeleteTokenList(TokenNode* node);

// Nearest significant node (code above LastMarkerCode) before or after `node`,
// or null. Every node stepped onto, markers included, becomes the context's
// current token, which is where error positions come from.
TokenNode* PrevToken(TokenNode* node, InterpContext* cx);
TokenNode* NextToken(TokenNode* node, InterpContext* cx);

// The same walks without recording a position (for the tokenizer's own
// look-backs over tokens it has already built).
TokenNode* PrevSignificant(TokenNode* node);
TokenNode* NextSignificant(TokenNode* node);

// Text of a code for messages, or "UNTRANSLATABLE TOKEN!!".
const char* TokenText(const TokenNode* node);
const char* TokenCodeText(TokenCode code);

// Position of the context's current token (or the compile-time file and line
// while a compile runs). False when no position is known, as for code given
// as text.
bool CurrentSourcePosition(const InterpContext* cx, const char** file, uint32_t* line);

// Calls `visit` with the function of every TOK_CALL_RESOLVED node alive:
// how the function table learns which retired definitions calls still name.
void VisitResolvedCalls(void (*visit)(FunctionDef* function, void* datum), void* datum);

// Number of nodes currently allocated, for leak checks in tests.
long LiveTokenCount();
