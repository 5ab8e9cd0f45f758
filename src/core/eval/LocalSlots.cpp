/*
 * Gives a call its variables on demand. LocalSlot makes the context's record if there is none,
 * then goes by the sign of the index: negative reaches an argument, zero and up a slot, with
 * MakeRoom lengthening the array when needed. A slot stays null until its first use puts a bound,
 * undefined value there. FreeLocalSlots lets go of the slot values but leaves the arguments to the
 * caller.
 */
#include "core/eval/LocalSlots.h"

#include "base/Memory.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"

#include <cstring>

namespace {

// The name count includes the parameters: 5 names with 2 parameters need 3 slots. The comparison
// comes first so that the difference cannot turn negative.
uint32_t LocalCountOf(const FunctionDef* function) {
    if (!function || function->localNameCount <= function->parameterCount)
        return 0;
    return static_cast<uint32_t>(function->localNameCount - function->parameterCount);
}

// A function learns new locals while it is bound; slots follow.
void MakeRoom(LocalSlots* locals, uint32_t index) {
    if (index < locals->slotCount)
        return;
    uint32_t count = index + 1;
    locals->slots = static_cast<Value**>(ReallocateOrDie(locals->slots, sizeof(Value*) * count));
    // Only the added tail is cleared; null there is what marks a slot as unused.
    std::memset(locals->slots + locals->slotCount, 0, sizeof(Value*) * (count - locals->slotCount));
    locals->slotCount = count;
}

} // namespace

LocalSlots* NewLocalSlots(uint32_t slotCount, Value* const* arguments, uint32_t argumentCount) {
    auto* locals = new LocalSlots{};
    locals->slotCount = slotCount;
    if (slotCount) {
        locals->slots = static_cast<Value**>(AllocateOrDie(sizeof(Value*) * slotCount));
        std::memset(locals->slots, 0, sizeof(Value*) * slotCount);
    }
    locals->argumentCount = argumentCount;
    if (argumentCount) {
        locals->arguments = static_cast<Value**>(AllocateOrDie(sizeof(Value*) * argumentCount));
        std::memcpy(locals->arguments, arguments, sizeof(Value*) * argumentCount);
    }
    return locals;
}

void FreeLocalSlots(LocalSlots* locals) {
    for (uint32_t i = 0; i < locals->slotCount; ++i) {
        if (locals->slots[i])
            ReleaseLocal(locals->slots[i]);
    }
    FreeMemory(locals->slots);
    FreeMemory(locals->arguments);
    delete locals;
}

Value* LocalSlot(InterpContext* cx, int32_t index) {
    if (!cx->locals)
        cx->locals = NewLocalSlots(LocalCountOf(cx->function), nullptr, 0);
    LocalSlots* locals = cx->locals;
    if (index < 0) {
        // Index -1 is argument 0 and -3 is argument 2. The 64-bit step keeps the negation in range
        // even for the smallest index.
        uint32_t argument = static_cast<uint32_t>(-(int64_t(index) + 1));
        if (argument < locals->argumentCount)
            return locals->arguments[argument];
        RaiseError(cx, ErrorNumber::ParameterNotPassed, int(argument + 1),
                   cx->function ? cx->function->name : "");
        return nullptr;
    }
    uint32_t slot = static_cast<uint32_t>(index);
    // This can move the slot array, so no pointer into it may be kept across calls; the Value
    // pointers stored there stay valid.
    MakeRoom(locals, slot);
    if (!locals->slots[slot]) {
        Value* value = NewValue(TypeUndefined, 0);
        // The slot's own binding: ReleaseLocal takes a count above one as a sign that someone else
        // holds the variable too.
        AddBinding(value);
        locals->slots[slot] = value;
    }
    return locals->slots[slot];
}
