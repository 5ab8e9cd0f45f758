/*
 * Allocates, links, walks and frees the nodes of the token lists. A process-wide pool hands out
 * freed nodes first and otherwise takes the next one from a carver, which gets memory in large
 * steps and does not give it back. NewTokenAfter and DeleteToken are the two ends of a node's life
 * and keep the neighbours' links joined. The significant-token walks skip marker nodes, while
 * CurrentSourcePosition goes back to those markers to turn the context's current token into a file
 * and line.
 */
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
// Nodes are carved in address order out of windows of address space below
// 4 GiB, committed a megabyte at a time; the windows live until the process
// ends. The lowest 2 GiB are left out where they can: MAP_32BIT memory for
// scripts comes from the upper half of them. Sanitizer builds, whose shadow
// memory covers 2 to 4 GiB, get the lower part of the first gigabyte.
class TokenCarver {
public:
    TokenNode* Carve() {
        if (windows_.empty() || windows_.back().used == windows_.back().committed)
            Grow();
        Window& window = windows_.back();
        return &window.nodes[window.used++];
    }

    // Every node carved so far, free ones (TOK_EMPTY) included.
    template <class Visit> void ForEachCarved(Visit visit) const {
        for (const Window& window : windows_) {
            for (size_t i = 0; i < window.used; ++i)
                visit(window.nodes[i]);
        }
    }

private:
    // Each window keeps used <= committed <= slots. Only the last window can have room left,
    // because a new one is reserved only when the last is committed and used to its end.
    struct Window {
        TokenNode* nodes;
        size_t slots; // reserved
        size_t committed;
        size_t used;
    };
    struct Range {
        uintptr_t start;
        uintptr_t end;
    };

    static constexpr size_t StepBytes = size_t(1) << 20;
    static constexpr size_t PieceBytes = size_t(64) << 20; // when a whole range is not to be had
    // Tried in this order. Both ranges end at or below 4 GiB, which TokenLink depends on when it
    // keeps 32 bits of an address.
    static constexpr Range Ranges[] = {
        {uintptr_t(2) << 30, uintptr_t(4) << 30},
        {uintptr_t(256) << 20, uintptr_t(1) << 30},
    };

    // One step of 1 MiB adds 1048576 / 32 = 32768 nodes. With no window, or a fully committed one,
    // a window is reserved and the inner call commits its first step. That call does not recurse
    // again, since a new window has committed 0 and slots above 0.
    void Grow() {
        if (!windows_.empty()) {
            Window& window = windows_.back();
            if (window.committed < window.slots) {
                if (!CommitAddressSpace(window.nodes + window.committed, StepBytes))
                    FatalError(ErrorNumber::OutOfMemory);
                window.committed += StepBytes / sizeof(TokenNode);
                return;
            }
        }
        ReserveWindow();
        Grow();
    }

    // The rest of the range being tried, whole or failing that piece by
    // piece, then the next range.
    void ReserveWindow() {
        // nextRange_ and piecesFrom_ keep the place between calls, so no piece is tried twice. The
        // first range is asked for as 2 GiB at once, or failing that as 32 pieces of 64 MiB.
        while (nextRange_ < std::size(Ranges)) {
            const Range& range = Ranges[nextRange_];
            // Zero means this range has not been tried yet. It cannot be mistaken for a position,
            // as no range starts at 0.
            if (!piecesFrom_) {
                piecesFrom_ = range.start;
                if (Reserve(range.start, range.end - range.start)) {
                    // The whole range is taken, so the next call finds no pieces left here and
                    // moves on to the next range.
                    piecesFrom_ = range.end;
                    return;
                }
            }
            while (piecesFrom_ < range.end) {
                uintptr_t start = piecesFrom_;
                piecesFrom_ += PieceBytes;
                if (Reserve(start, PieceBytes))
                    return;
            }
            ++nextRange_;
            piecesFrom_ = 0;
        }
        FatalError(ErrorNumber::OutOfMemory);
    }

    bool Reserve(uintptr_t start, size_t bytes) {
        void* at = ReserveAddressSpaceAt(start, bytes);
        if (!at)
            return false;
        windows_.push_back({static_cast<TokenNode*>(at), bytes / sizeof(TokenNode), 0, 0});
        return true;
    }

    std::vector<Window> windows_;
    size_t nextRange_ = 0;
    uintptr_t piecesFrom_ = 0;
    // Whole nodes per step and whole steps per piece make committed land exactly on slots, the
    // point at which Grow turns to a new window.
    static_assert(StepBytes % sizeof(TokenNode) == 0 && PieceBytes % StepBytes == 0);
};
#else
// Nodes are carved out of slabs in address order; slabs live until the
// process ends.
class TokenCarver {
public:
    TokenNode* Carve() {
        // nextInSlab_ starts out equal to SlabSize, so the first call allocates a slab before
        // slabs_.back() is used.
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
    // A reused node still holds fields from its earlier life, and a carved one has not been filled
    // in here. NewTokenAfter sets every field for that reason, so a new field in TokenNode needs a
    // line there too.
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
    node->sourceLine = 0;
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

// The partner's link back to this node is left as it is, so a caller that deletes one half of a
// pair and keeps the other must not follow that link.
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
        // Read before DeleteToken, which puts the node on the free list and overwrites its next
        // link.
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
    // When the walk runs off the list, errorToken stays on the last node stepped onto. With a null
    // node or no neighbour it does not change.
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
    while (node && node->code != TOK_LINE && !node->sourceLine)
        node = node->prev;
    if (!node)
        return false;
    uint32_t lineNumber = node->code == TOK_LINE ? node->operand.line : node->sourceLine;
    // Continues from the node that gave the line, so the file found is the one in force there. The
    // outputs are written only when both are known.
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

// The callback runs in the middle of a walk over the carver's vector, so it must not create
// tokens: a new window or slab could move the vector's storage. Freed nodes carry TOK_EMPTY and so
// fail the test.
void VisitResolvedCalls(void (*visit)(FunctionDef* function, void* datum), void* datum) {
    Pool().ForEachCarved([&](const TokenNode& node) {
        if (node.code == TOK_CALL_RESOLVED && node.operand.function)
            visit(node.operand.function, datum);
    });
}
