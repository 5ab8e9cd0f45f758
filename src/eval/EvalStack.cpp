/*
 * Keeps the operands and operators of nested evaluations in one shared growing array, where each
 * EvalStack is a frame that starts at the top it found when constructed. Frames must therefore end
 * in reverse order of creation, and only the innermost may push or pop. An entry's ownership
 * decides what dropping it does: an owned value is released, a borrowed one is unpinned, and a
 * token's value is left alone.
 */
#include "eval/EvalStack.h"

#include "eval/Memory.h"
#include "eval/Value.h"
#include "frontend/TokenNode.h"

namespace {

struct Arena {
    EvalEntry* entries = nullptr;
    uint32_t top = 0;
    uint32_t capacity = 0;

    ~Arena() { FreeMemory(entries); }

    // Growing from 256 to 512 entries may move the array, so a reference from At must not be used
    // after a push.
    void Reserve() {
        if (top < capacity)
            return;
        capacity = capacity ? capacity * 2 : 256;
        entries = static_cast<EvalEntry*>(ReallocateOrDie(entries, sizeof(EvalEntry) * capacity));
    }
};

Arena arena;

} // namespace

void PinValue(Value* value) { AddBinding(value); }

void UnpinValue(Value* value) {
    DropBinding(value);
    if (value->bindingWord == 0)
        ReleaseValue(value); // its owner let go of it while it was pinned
}

void ReleaseEntry(const EvalEntry& entry) {
    if (!entry.value)
        return;
    if (entry.ownership == Ownership::Owned)
        ReleaseValue(entry.value);
    else if (entry.ownership == Ownership::Borrowed)
        UnpinValue(entry.value);
}

EvalStack::EvalStack() : base_(arena.top) {}

EvalStack::~EvalStack() {
    while (arena.top > base_)
        Pop();
}

uint32_t EvalStack::Size() const { return arena.top - base_; }

// Positions count down from 1 at the top: after pushing a, + and b, At(3) is a. The range is not
// checked here.
EvalEntry& EvalStack::At(uint32_t position) { return arena.entries[arena.top - position]; }

TokenCode EvalStack::OperatorAt(uint32_t position) {
    if (Size() < position)
        return 0;
    const EvalEntry& entry = At(position);
    return entry.IsValue() ? 0 : entry.code;
}

void EvalStack::PushToken(TokenNode* token) {
    arena.Reserve();
    EvalEntry& entry = arena.entries[arena.top++];
    entry.code = token->code;
    entry.ownership = Ownership::Token;
    entry.value = token->code == TOK_VALUE ? token->operand.value : nullptr;
    entry.token = token;
}

void EvalStack::PushOperator(TokenCode code) {
    arena.Reserve();
    arena.entries[arena.top++] = EvalEntry{code, Ownership::Token, nullptr, nullptr};
}

void EvalStack::PushValue(Value* value, Ownership ownership) {
    if (ownership == Ownership::Borrowed)
        PinValue(value);
    arena.Reserve();
    arena.entries[arena.top++] = EvalEntry{TOK_VALUE, ownership, value, nullptr};
}

void EvalStack::PushPlaceholder() { PushValue(NewValue(TypeUndefined, 0), Ownership::Owned); }

void EvalStack::Pop() { ReleaseEntry(arena.entries[--arena.top]); }

// Nothing is released or unpinned: that duty passes to the caller with the entry.
EvalEntry EvalStack::Take() { return arena.entries[--arena.top]; }

// With a b c d on the stack and a count of 2, c and b are released and a d remains.
void EvalStack::DropBelowTop(uint32_t count) {
    EvalEntry top = arena.entries[arena.top - 1];
    for (uint32_t i = 2; i <= count + 1; ++i)
        ReleaseEntry(arena.entries[arena.top - i]);
    arena.top -= count;
    arena.entries[arena.top - 1] = top;
}

void EvalStack::ReplaceTop(Value* value, Ownership ownership) {
    // Pinning comes before the old entry's release, which could otherwise free the value when both
    // are the same.
    if (ownership == Ownership::Borrowed)
        PinValue(value);
    EvalEntry& entry = arena.entries[arena.top - 1];
    EvalEntry old = entry;
    entry = EvalEntry{TOK_VALUE, ownership, value, nullptr};
    ReleaseEntry(old);
}

void EvalStack::GiveTopTo(EvalStack& outer) {
    if (Size() > 1)
        DropBelowTop(Size() - 1);
    // The frames touch: this frame's only entry becomes the outer frame's
    // top simply by moving the boundary between them.
    if (Size() == 1 && outer.base_ <= base_)
        ++base_;
}
