// An index by name (letter case folded) beside a list of named entries that
// keeps its own order: structure members and scope entries. Lists that stay
// short are walked; a list that passes IndexedFrom entries gets an index,
// so that a look-up costs the same with a hundred thousand entries as with
// ten. Entries are only ever added one at a time or all dropped, so the
// index has no removal; of entries with equal names it keeps the first.
//
// Entry is any record with `Entry* next` and `char* name`.
#pragma once

#include "base/Memory.h"
#include "base/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t IndexedFrom = 8;

inline uint32_t FoldedNameHash(const char* name) {
    uint32_t hash = 2166136261u;
    for (; *name; ++name)
        hash = (hash ^ static_cast<unsigned char>(FoldCase(*name))) * 16777619u;
    // Names that differ only in their last characters (m1, m2, ...) must
    // not fill neighbouring slots: the low bits pick the slot.
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    hash *= 0xC2B2AE35u;
    hash ^= hash >> 16;
    return hash;
}

template <class Entry> struct NameIndex {
    uint32_t count;
    uint32_t mask; // slot count minus one; the slot count is a power of two
    Entry* last;   // the last entry of the list, where the next one goes after
    Entry* slots[1];

    static NameIndex* Make(uint32_t slotCount) {
        size_t bytes = offsetof(NameIndex, slots) + sizeof(Entry*) * size_t(slotCount);
        auto* index = static_cast<NameIndex*>(AllocateOrDie(bytes));
        std::memset(index, 0, bytes);
        index->mask = slotCount - 1;
        return index;
    }

    Entry* Find(const char* name) const {
        for (uint32_t at = FoldedNameHash(name) & mask;; at = (at + 1) & mask) {
            Entry* entry = slots[at];
            if (!entry || SameFoldedName(entry->name, name))
                return entry;
        }
    }

    // Adds the entry unless one of its name is there already. The index
    // may move: the caller keeps the one returned.
    static NameIndex* Add(NameIndex* index, Entry* entry) {
        if (2 * (index->count + 1) > index->mask + 1) {
            NameIndex* grown = Make(2 * (index->mask + 1));
            for (uint32_t i = 0; i <= index->mask; ++i) {
                if (index->slots[i])
                    grown->Place(index->slots[i]);
            }
            FreeMemory(index);
            index = grown;
        }
        index->Place(entry);
        index->last = entry;
        return index;
    }

    // An index of the whole list from `head` on.
    static NameIndex* Build(Entry* head) {
        uint32_t count = 0;
        for (Entry* entry = head; entry; entry = entry->next)
            ++count;
        uint32_t slotCount = 16;
        while (slotCount < 2 * count)
            slotCount *= 2;
        NameIndex* index = Make(slotCount);
        for (Entry* entry = head; entry; entry = entry->next) {
            index->Place(entry);
            index->last = entry;
        }
        return index;
    }

private:
    void Place(Entry* entry) {
        for (uint32_t at = FoldedNameHash(entry->name) & mask;; at = (at + 1) & mask) {
            if (!slots[at]) {
                slots[at] = entry;
                ++count;
                return;
            }
            if (SameFoldedName(slots[at]->name, entry->name))
                return;
        }
    }
};

// After `entry` was appended to the list from `head` on: adds it to the
// index, or builds the index once the list is long enough.
template <class Entry> void IndexAppended(NameIndex<Entry>** index, Entry* head, Entry* entry) {
    if (*index) {
        *index = NameIndex<Entry>::Add(*index, entry);
        return;
    }
    uint32_t count = 0;
    for (Entry* at = head; at && count < IndexedFrom; at = at->next)
        ++count;
    if (count >= IndexedFrom)
        *index = NameIndex<Entry>::Build(head);
}
