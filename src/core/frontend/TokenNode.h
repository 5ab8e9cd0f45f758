// The token stream: doubly linked lists of token nodes with partner links.
//
// Each function's list is owned by its FunctionDef. Nodes come from a
// free-list pool that hands them out in address order while a compile runs,
// so walking a freshly compiled body touches neighbouring memory.
#pragma once

#include "core/frontend/TokenCodes.h"

#include <cstddef>
#include <cstdint>

struct Value;
struct FunctionDef;
struct InterpContext;
struct TokenNode;

#if UINTPTR_MAX > 0xFFFFFFFFu
#define ORVAN_TOKEN_REGION 1

// Where 64-bit pointers would make links half of a node, every node lies
// below 4 GiB (in a token region of its own, outside the part of low memory
// that scripts get; see TokenNode.cpp) and a link keeps its address in 32
// bits. Reading or writing a link is then one move, as with a pointer, and
// null is still 0.
class TokenLink {
public:
    TokenLink() = default;
    explicit TokenLink(TokenNode* node) : address_(AddressOf(node)) {}
    TokenLink(std::nullptr_t) : address_(0) {}
    TokenLink& operator=(TokenNode* node) {
        address_ = AddressOf(node);
        return *this;
    }
    operator TokenNode*() const { return reinterpret_cast<TokenNode*>(uintptr_t(address_)); }
    TokenNode* operator->() const { return *this; }

private:
    static uint32_t AddressOf(TokenNode* node) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node));
    }

    uint32_t address_;
};
#else
// 32-bit addresses are as small as an offset would be.
using TokenLink = TokenNode*;
#endif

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
    // The source line the token was read from, which makes a line marker
    // for every line unnecessary; 0 for lines above MaxNodeLine (a
    // TOK_LINE marker before the token names those) and for nodes made
    // after the compile, which take the position of the nodes before them.
    uint16_t sourceLine;
    TokenLink prev;
    TokenLink next;
    TokenLink partner;
    TokenOperand operand;
    // The evaluator's compiled form of the code that starts here
    // (eval/Compiled.h), one block freed with the node; null until that
    // code first runs.
    void* compiled;
};

constexpr uint32_t MaxNodeLine = UINT16_MAX;

#ifdef ORVAN_TOKEN_REGION
static_assert(sizeof(TokenNode) == 32, "a node is four 8-byte words");
#else
static_assert(sizeof(TokenNode) == 24, "a node is six 4-byte words");
#endif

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
