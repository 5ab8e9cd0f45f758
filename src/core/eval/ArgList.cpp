/*
 * Lists start on inline arrays, move to heap arrays when full and return when cleared; freed
 * records wait on a chain for NewArgList to reuse.
 */
#include "core/eval/ArgList.h"

#include "core/eval/EvalStack.h"

#include "base/Memory.h"
#include "core/eval/Value.h"

#include <cstring>

namespace {

// Recycled records: builtins such as qsort build a list per callback.
ArgList* freeLists = nullptr;

struct FreeListOwner {
    ~FreeListOwner() {
        while (freeLists) {
            ArgList* next = freeLists->nextFree;
            delete freeLists;
            freeLists = next;
        }
    }
} freeListOwner;

} // namespace

void ReleaseArgument(Value* value) {
    if (value->Bindings() == 0)
        ReleaseValue(value);
}

void GrowArgList(ArgList* list) {
    // The ninth push takes a list from 8 inline entries to 16 on the heap.
    uint32_t capacity = list->capacity * 2;
    auto* values = static_cast<Value**>(AllocateOrDie(sizeof(Value*) * capacity));
    auto* owned = static_cast<uint8_t*>(AllocateOrDie(capacity));
    std::memcpy(values, list->values, sizeof(Value*) * list->count);
    std::memcpy(owned, list->owned, list->count);
    // Both arrays leave inline storage together, so one test covers both.
    if (list->values != list->inlineValues) {
        FreeMemory(list->values);
        FreeMemory(list->owned);
    }
    list->values = values;
    list->owned = owned;
    list->capacity = capacity;
}

ArgList* NewArgList() {
    if (!freeLists)
        return new ArgList;
    ArgList* list = freeLists;
    freeLists = list->nextFree;
    return list;
}

// Call only on a grown list, since inline arrays must not reach FreeMemory.
void ShrinkArgList(ArgList* list) {
    FreeMemory(list->values);
    FreeMemory(list->owned);
    list->values = list->inlineValues;
    list->owned = list->inlineOwned;
    list->capacity = InlineArguments;
}

void FreeArgList(ArgList* list) {
    // Clearing leaves count zero and inline storage, so NewArgList can reuse the record without
    // resetting it.
    ClearArgList(list);
    list->nextFree = freeLists;
    freeLists = list;
}
