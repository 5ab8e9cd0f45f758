// The evaluation stack of one expression: value items and pending operators,
// alternating, each entry recording who owns what it points to.
//
// All stacks of the interpreter are frames of one process-wide arena: an
// expression that needs a fresh stack (a group, an index, a branch of ?:)
// opens a frame on top of the current one and closes it before the outer
// stack is touched again. Stacks therefore cost nothing to make, and the
// arena's storage, once grown, serves every later evaluation.
#pragma once

#include "core/eval/Value.h"
#include "core/frontend/TokenCodes.h"
#include "core/frontend/TokenNode.h"

#include <cstdint>

enum class Ownership : uint8_t {
    Token = 0,    // a token of the stream: an operator or a TOK_VALUE (literal, global)
    Borrowed = 1, // a value that belongs to someone else (local, member, reference);
                  // the entry pins it with a binding, so that its owner letting go
                  // of it mid-expression (s.m + (s = 5)) does not free it under us
    Owned = 2,    // a temporary, released with the entry
};

struct EvalEntry {
    TokenCode code; // TOK_VALUE for a value item, else the operator's code
    Ownership ownership;
    Value* value;     // value items
    TokenNode* token; // the operator's or the literal's token; null when synthetic

    bool IsValue() const { return code == TOK_VALUE; }
};

class EvalStack {
public:
    // Opens a fresh, empty frame on top of the arena.
    EvalStack();
    // Releases what is left in the frame and closes it.
    ~EvalStack();
    EvalStack(const EvalStack&) = delete;
    EvalStack& operator=(const EvalStack&) = delete;

    uint32_t Size() const;
    // Position 1 is the top. The reference is valid until the next push.
    EvalEntry& At(uint32_t position);
    Value* TopValue() { return At(1).value; }
    // The operator code at `position`, or 0 when there is no entry or it is a
    // value.
    TokenCode OperatorAt(uint32_t position);

    // A token of the stream itself: an operator, or a TOK_VALUE whose value
    // stays the token's.
    void PushToken(TokenNode* token);
    void PushOperator(TokenCode code);
    void PushValue(Value* value, Ownership ownership);
    // A new undefined temporary, standing where skip mode computes nothing.
    void PushPlaceholder();

    // Removes the top entry, releasing it as its ownership says.
    void Pop();
    // Removes the top entry without releasing anything; the caller takes it.
    EvalEntry Take();
    // Removes and releases the `count` entries below the top; the top moves
    // down into their place.
    void DropBelowTop(uint32_t count);
    // Replaces the top entry's item, releasing the old one.
    void ReplaceTop(Value* value, Ownership ownership);
    // Hands this frame's top entry to `outer`, the frame directly below, and
    // releases anything else left here.
    void GiveTopTo(EvalStack& outer);

private:
    uint32_t base_;
};

// A binding held by whoever borrows a value for a while; the last unpin of
// a value its owner no longer holds releases it.
inline void PinValue(Value* value) { AddBinding(value); }
void UnpinValue(Value* value);

// Releases what an entry owns, or unpins what it borrows. The unpin of a
// variable that still has its owner is inline: most borrowed operands are.
void ReleaseOwnedEntry(const EvalEntry& entry);
inline void ReleaseEntry(const EvalEntry& entry) {
    if (entry.ownership == Ownership::Borrowed) {
        if (entry.value->bindingWord > 1) {
            --entry.value->bindingWord;
            return;
        }
    } else if (entry.ownership == Ownership::Token) {
        return;
    } else if (entry.value) {
        ReleaseValue(entry.value);
        return;
    }
    ReleaseOwnedEntry(entry);
}

// The storage every frame lives in. The members below are inline because
// every operand and operator of every expression passes through them.
struct EvalArena {
    EvalEntry* entries = nullptr;
    uint32_t top = 0;
    uint32_t capacity = 0;

    ~EvalArena();
    void Grow();
    EvalEntry& Push() {
        if (top == capacity)
            Grow();
        return entries[top++];
    }
};

extern EvalArena evalArena;

inline EvalStack::EvalStack() : base_(evalArena.top) {}

inline EvalStack::~EvalStack() {
    while (evalArena.top > base_)
        Pop();
}

inline uint32_t EvalStack::Size() const { return evalArena.top - base_; }

inline EvalEntry& EvalStack::At(uint32_t position) {
    return evalArena.entries[evalArena.top - position];
}

inline TokenCode EvalStack::OperatorAt(uint32_t position) {
    if (Size() < position)
        return 0;
    const EvalEntry& entry = At(position);
    return entry.IsValue() ? 0 : entry.code;
}

inline void EvalStack::PushToken(TokenNode* token) {
    EvalEntry& entry = evalArena.Push();
    entry.code = token->code;
    entry.ownership = Ownership::Token;
    entry.value = token->code == TOK_VALUE ? token->operand.value : nullptr;
    entry.token = token;
}

inline void EvalStack::PushOperator(TokenCode code) {
    evalArena.Push() = EvalEntry{code, Ownership::Token, nullptr, nullptr};
}

inline void EvalStack::PushValue(Value* value, Ownership ownership) {
    if (ownership == Ownership::Borrowed)
        PinValue(value);
    evalArena.Push() = EvalEntry{TOK_VALUE, ownership, value, nullptr};
}

inline void EvalStack::Pop() {
    const EvalEntry& entry = evalArena.entries[--evalArena.top];
    if (entry.ownership != Ownership::Token)
        ReleaseEntry(entry);
}

inline EvalEntry EvalStack::Take() { return evalArena.entries[--evalArena.top]; }

inline void EvalStack::DropBelowTop(uint32_t count) {
    EvalEntry* entries = evalArena.entries;
    uint32_t top = evalArena.top;
    for (uint32_t i = top - 1 - count; i < top - 1; ++i) {
        if (entries[i].ownership != Ownership::Token)
            ReleaseEntry(entries[i]);
    }
    entries[top - 1 - count] = entries[top - 1];
    evalArena.top = top - count;
}

inline void EvalStack::ReplaceTop(Value* value, Ownership ownership) {
    if (ownership == Ownership::Borrowed)
        PinValue(value);
    EvalEntry& entry = evalArena.entries[evalArena.top - 1];
    EvalEntry old = entry;
    entry = EvalEntry{TOK_VALUE, ownership, value, nullptr};
    if (old.ownership != Ownership::Token)
        ReleaseEntry(old);
}
