// The local variables of one script function call, and the way a compiled
// TOK_LOCAL reaches its variable: a slot, or an argument of the call.
#pragma once

#include "core/eval/Value.h"

#include <cstdint>

struct InterpContext;

struct LocalSlots {
    uint32_t slotCount;
    Value** slots; // one per local name after the parameters; null until used
                   // (a script call fills the first ones when it starts)

    // The call's argument handles in order, as the call passed them (a copy
    // of the pointers; the handles belong to the caller's argument list).
    // Parameter i is argument i.
    uint32_t argumentCount;
    Value** arguments;
};

// Empty slots for `slotCount` locals and the view of the call's arguments.
LocalSlots* NewLocalSlots(uint32_t slotCount, Value* const* arguments, uint32_t argumentCount);
// Releases every slot's value (ReleaseLocal) and the record.
void FreeLocalSlots(LocalSlots* locals);

// A slot lets go of its variable as the call ends. A function first called
// in a nested run that lent it this call's locals may have bound a name to
// the variable and still holds it (BindNames): the slot then leaves it to
// that hold, whose release frees it.
inline void ReleaseLocal(Value* variable) {
    if (variable->Bindings() > 1)
        DropBinding(variable);
    else
        ReleaseValue(variable);
}

// The variable behind a TOK_LOCAL index: index -(i + 1) is argument i, 1404
// (naming parameter i + 1 and the function) when the call has no such
// argument; index 0 and up is a local slot, given a new undefined value bound
// once on first use. The context's slots are made when it has none yet.
[[nodiscard]] Value* LocalSlot(InterpContext* cx, int32_t index);

// LocalSlot for a slot that is already there: every use of a local after
// its first; null otherwise (LocalSlot then makes it or raises).
// A local slot is taken by one unsigned comparison, as before any argument.
inline Value* ExistingLocal(const LocalSlots* locals, int32_t index) {
    if (!locals)
        return nullptr;
    if (static_cast<uint32_t>(index) < locals->slotCount)
        return locals->slots[index];
    if (index >= 0)
        return nullptr;
    uint32_t argument = static_cast<uint32_t>(-(int64_t(index) + 1));
    return argument < locals->argumentCount ? locals->arguments[argument] : nullptr;
}
