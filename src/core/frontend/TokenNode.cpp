#include "core/frontend/TokenNode.h"

#include "base/Fatal.h"
#include "base/Memory.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "platform/AddressSpace.h"

#include <iterator>
#include <vector>

namespace {

#ifdef ORVAN_TOKEN_REGION
// Nodes are carved out of the token region in address order, committed a
// step at a time, and recycled through a free list; the region lives until
// the process ends. Slot 0 is never handed out: its offset is the null link.
class TokenCarver {
public:
    TokenNode* Carve() {
        if (used_ == committed_)
            Grow();
        return &Nodes()[used_++];
    }

    // Every node carved so far, free ones (TOK_EMPTY) included.
    template <class Visit> void ForEachCarved(Visit visit) const {
        for (size_t i = 1; i < used_; ++i)
            visit(Nodes()[i]);
    }

private:
    static constexpr size_t StepBytes = size_t(1) << 20;
    static constexpr size_t Slots = TokenRegionBytes / sizeof(TokenNode);

    static TokenNode* Nodes() { return reinterpret_cast<TokenNode*>(tokenRegionBase); }

    void Grow() {
        if (!tokenRegionBase) {
            tokenRegionBase = static_cast<char*>(ReserveAddressSpace(TokenRegionBytes, TokenRegionBytes));
            if (!tokenRegionBase)
                FatalError(ErrorNumber::OutOfMemory);
        }
        size_t bytes = committed_ * sizeof(TokenNode);
        if (bytes + StepBytes > TokenRegionBytes ||
            !CommitAddressSpace(tokenRegionBase + bytes, StepBytes))
            FatalError(ErrorNumber::OutOfMemory);
        committed_ += StepBytes / sizeof(TokenNode);
        if (used_ == 0)
            used_ = 1;
    }

    size_t used_ = 0;
    size_t committed_ = 0;
    static_assert(StepBytes % sizeof(TokenNode) == 0 && Slots * sizeof(TokenNode) == TokenRegionBytes);
};
#else
// Nodes are carved out of slabs in address order; slabs live until the
// process ends.
class TokenCarver {
public:
    TokenNode* Carve() {
        if (nextInSlab_ == SlabSize) {
            slabs_.push_back(static_cast<TokenNode*>(AllocateOrDie(sizeof(TokenNode) * SlabSize)));
            nextInSlab_ = 0;
        }
        return &slabs_.back()[nextInSlab_++];
    }

    // Every node carved so far, free ones (TOK_EMPTY) included.
    template <class Visit> void ForEachCarved(Visit visit) const {
        for (size_t slab = 0; slab < slabs_.size(); ++slab) {
            size_t used = slab + 1 == slabs_.size() ? nextInSlab_ : SlabSize;
            for (size_t i = 0; i < used; ++i)
                visit(slabs_[slab][i]);
        }
    }

private:
    static constexpr size_t SlabSize = 4096;
    std::vector<TokenNode*> slabs_;
    size_t nextInSlab_ = SlabSize;
};
#endif

// Freed nodes are handed out again before new ones are carved.
class TokenPool {
public:
    TokenNode* Allocate() {
        ++live_;
        if (freeList_) {
            TokenNode* node = freeList_;
            freeList_ = node->next;
            return node;
        }
        return carver_.Carve();
    }

    void Free(TokenNode* node) {
        --live_;
        node->code = TOK_EMPTY; // so that a walk over the carved nodes passes it by
        node->next = freeList_;
        freeList_ = node;
    }

    template <class Visit> void ForEachCarved(Visit visit) const { carver_.ForEachCarved(visit); }

    long Live() const { return live_; }

private:
    TokenCarver carver_;
    TokenNode* freeList_ = nullptr;
    long live_ = 0;
};

TokenPool& Pool() {
    static TokenPool pool;
    return pool;
}

struct TextRow {
    TokenCode code;
    const char* text;
};

constexpr TextRow TextRows[] = {
#define ORVAN_TOKEN_TEXT(name, value, text) {name, text},
    ORVAN_STRUCTURAL_TOKENS(ORVAN_TOKEN_TEXT) ORVAN_OPERATOR_TOKENS(ORVAN_TOKEN_TEXT)
#undef ORVAN_TOKEN_TEXT
};

bool OwnsText(TokenCode code) {
    return code == TOK_FILE || code == TOK_NAME || code == TOK_LABEL || code == TOK_GOTO ||
           code == TOK_CALL_OPEN || code == TOK_MEMBER;
}

} // namespace

TokenNode* NewTokenAfter(TokenNode* after) {
    TokenNode* node = Pool().Allocate();
    node->code = TOK_EMPTY;
    node->compiled = nullptr;
    node->operand.pointer = nullptr;
    node->partner = nullptr;
    node->prev = after;
    node->next = after ? after->next : nullptr;
    if (after) {
        if (after->next)
            after->next->prev = node;
        after->next = node;
    }
    return node;
}

void DeleteToken(TokenNode* node) {
    if (OwnsText(node->code)) {
        FreeMemory(node->operand.text);
    } else if (node->code == TOK_VALUE && node->operand.value &&
               node->operand.value->Bindings() == 0) {
        ReleaseValue(node->operand.value);
    }
    if (node->compiled)
        FreeMemory(node->compiled);
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    Pool().Free(node);
}

void DeleteTokenList(TokenNode* node) {
    if (!node)
        return;
    while (node->prev)
        node = node->prev;
    while (node) {
        TokenNode* next = node->next;
        node->prev = nullptr; // nothing to relink: the whole list goes
        node->next = nullptr;
        DeleteToken(node);
        node = next;
    }
}

TokenNode* PrevSignificant(TokenNode* node) {
    for (node = node ? node->prev : nullptr; node; node = node->prev) {
        if (node->code > LastMarkerCode)
            return node;
    }
    return nullptr;
}

TokenNode* NextSignificant(TokenNode* node) {
    for (node = node ? node->next : nullptr; node; node = node->next) {
        if (node->code > LastMarkerCode)
            return node;
    }
    return nullptr;
}

TokenNode* PrevToken(TokenNode* node, InterpContext* cx) {
    for (node = node ? node->prev : nullptr; node; node = node->prev) {
        cx->errorToken = node;
        if (node->code > LastMarkerCode)
            return node;
    }
    return nullptr;
}

TokenNode* NextToken(TokenNode* node, InterpContext* cx) {
    for (node = node ? node->next : nullptr; node; node = node->next) {
        cx->errorToken = node;
        if (node->code > LastMarkerCode)
            return node;
    }
    return nullptr;
}

const char* TokenCodeText(TokenCode code) {
    for (const TextRow& row : TextRows) {
        if (row.code == code)
            return row.text ? row.text : "UNTRANSLATABLE TOKEN!!";
    }
    return "UNTRANSLATABLE TOKEN!!";
}

const char* TokenText(const TokenNode* node) { return TokenCodeText(node->code); }

bool CurrentSourcePosition(const InterpContext* cx, const char** file, uint32_t* line) {
    if (cx->errorFile) {
        *file = cx->errorFile;
        *line = cx->errorLine;
        return true;
    }
    const TokenNode* node = cx->errorToken;
    while (node && node->code != TOK_LINE)
        node = node->prev;
    if (!node)
        return false;
    uint32_t lineNumber = node->operand.line;
    while (node && node->code != TOK_FILE)
        node = node->prev;
    if (!node || !node->operand.text)
        return false;
    *file = node->operand.text;
    *line = lineNumber;
    return true;
}

long LiveTokenCount() { return Pool().Live(); }

static_assert(std::size(TextRows) == 32 + 38, "ORDER TOKENS: every code has a row");

void VisitResolvedCalls(void (*visit)(FunctionDef* function, void* datum), void* datum) {
    Pool().ForEachCarved([&](const TokenNode& node) {
        if (node.code == TOK_CALL_RESOLVED && node.operand.function)
            visit(node.operand.function, datum);
    });
}
