/*
 * Creates, fills and frees the argument list of a call; on freeing, borrowed values are skipped
 * because their variables still hold them.
 */
#include "eval/ArgList.h"

#include "eval/Value.h"

ArgList* NewArgList() { return new ArgList; }

void PushArgument(ArgList* list, Value* value, bool owned) {
    list->entries.push_back(ArgEntry{value, owned});
}

Value* ArgumentAt(const ArgList* list, uint32_t index) { return list->entries[index].value; }

void FreeArgList(ArgList* list) {
    for (const ArgEntry& entry : list->entries) {
        if (entry.owned)
            ReleaseValue(entry.value);
    }
    delete list;
}
