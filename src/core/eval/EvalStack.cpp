#include "core/eval/EvalStack.h"

#include "base/Memory.h"
#include "core/eval/Value.h"
#include "core/frontend/TokenNode.h"

EvalArena evalArena;

EvalArena::~EvalArena() { FreeMemory(entries); }

void EvalArena::Grow() {
    capacity = capacity ? capacity * 2 : 256;
    entries = static_cast<EvalEntry*>(ReallocateOrDie(entries, sizeof(EvalEntry) * capacity));
}

void UnpinValue(Value* value) {
    DropBinding(value);
    if (value->bindingWord == 0)
        ReleaseValue(value); // its owner let go of it while it was pinned
}

void ReleaseOwnedEntry(const EvalEntry& entry) {
    if (!entry.value)
        return;
    if (entry.ownership == Ownership::Owned)
        ReleaseValue(entry.value);
    else if (entry.ownership == Ownership::Borrowed)
        UnpinValue(entry.value);
}

void EvalStack::PushPlaceholder() { PushValue(NewValue(TypeUndefined, 0), Ownership::Owned); }

void EvalStack::GiveTopTo(EvalStack& outer) {
    if (Size() > 1)
        DropBelowTop(Size() - 1);
    // The frames touch: this frame's only entry becomes the outer frame's
    // top simply by moving the boundary between them.
    if (Size() == 1 && outer.base_ <= base_)
        ++base_;
}
