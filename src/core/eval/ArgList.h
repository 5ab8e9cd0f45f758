// The evaluated arguments of one call, in order, each marked with whether
// the list owns its value (a copy or temporary) or borrows it (a variable
// passed by reference). After the call the returned value, if any, is pushed
// on top.
//
// The handles sit in one contiguous array, which is what a script function's
// parameters look at directly. A list keeps a few entries inline, so a call
// made by the evaluator (a list on the machine stack) allocates nothing;
// NewArgList hands out recycled records.
#pragma once

#include <cstdint>

struct Value;

void ReleaseValue(Value* value);
void UnpinValue(Value* value);
// Releases a value the list owns, unless a body still holds it: a
// parameter that a function first called in a nested run bound a name to
// (see ReleaseLocal), whose hold then frees it.
void ReleaseArgument(Value* value);

constexpr uint32_t InlineArguments = 8;

// What an entry's `owned` byte says of its value.
enum : uint8_t { BorrowedEntry = 0, OwnedEntry = 1, PinnedEntry = 2 };

struct ArgList {
    uint32_t count = 0;
    uint32_t capacity = InlineArguments;
    Value** values = inlineValues;
    uint8_t* owned = inlineOwned;
    ArgList* nextFree; // set only while the record is on the free list
    Value* inlineValues[InlineArguments];
    uint8_t inlineOwned[InlineArguments];

    ArgList() = default;
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;
};

ArgList* NewArgList();
// Doubles the storage of a full list.
void GrowArgList(ArgList* list);

// Every argument of every call passes through the members below, so they
// are inline.
inline void PushEntry(ArgList* list, Value* value, uint8_t kind) {
    if (list->count == list->capacity)
        GrowArgList(list);
    list->values[list->count] = value;
    list->owned[list->count] = kind;
    ++list->count;
}

inline void PushArgument(ArgList* list, Value* value, bool owned) {
    PushEntry(list, value, owned ? OwnedEntry : BorrowedEntry);
}

// A borrowed value whose pin (PinValue) the list takes over and drops when
// it lets go of the value.
inline void PushPinnedArgument(ArgList* list, Value* value) { PushEntry(list, value, PinnedEntry); }

// Argument `index` counted from 0; the list must hold it.
inline Value* ArgumentAt(const ArgList* list, uint32_t index) { return list->values[index]; }

// Releases every owned value (arguments and result) and the list.
void FreeArgList(ArgList* list);

// Frees grown storage; the list goes back to its inline entries.
void ShrinkArgList(ArgList* list);

// For lists that live elsewhere (on the machine stack): releases the owned
// values (unpins the pinned ones) and any grown storage, leaving the list
// empty.
inline void ClearArgList(ArgList* list) {
    uint32_t count = list->count;
    list->count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t kind = list->owned[i];
        if (kind == OwnedEntry)
            ReleaseArgument(list->values[i]);
        else if (kind == PinnedEntry)
            UnpinValue(list->values[i]);
    }
    if (list->values != list->inlineValues)
        ShrinkArgList(list);
}

// Removes the last entry without releasing it; tells whether it was owned.
inline Value* TakeLastArgument(ArgList* list, bool* owned) {
    --list->count;
    *owned = list->owned[list->count] == OwnedEntry;
    return list->values[list->count];
}
