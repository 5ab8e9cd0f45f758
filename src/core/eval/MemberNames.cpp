/*
 * Keeps one counted copy of each distinct string in a process-wide hash table. ShareMemberName
 * walks one bucket and either raises the count of a match or links in a new entry, and hands out a
 * pointer to the text inside that entry. ReleaseMemberName steps back from that pointer to the
 * entry, so it accepts only pointers that came from ShareMemberName.
 */
#include "core/eval/MemberNames.h"

#include "base/Memory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct SharedName {
    SharedName* next; // in its bucket
    uint32_t hash;
    uint32_t count;
    // The text runs on past the record: the allocation is sized for the whole name and its
    // terminator.
    char text[1];
};

SharedName* EntryOf(char* text) {
    return reinterpret_cast<SharedName*>(text - offsetof(SharedName, text));
}

// FNV-1a over the bytes, case kept, then a final mix, because only the low bits pick the bucket.
uint32_t NameHash(const char* name, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(name[i])) * 16777619u;
    hash ^= hash >> 15;
    hash *= 0x2C1B3C6Du;
    hash ^= hash >> 12;
    return hash;
}

// Chained buckets, a power of two of them, at most one name per bucket on
// average. Empty, the table holds no memory at all.
struct NameTable {
    SharedName** buckets = nullptr;
    uint32_t mask = 0;
    long count = 0;

    // Starts with 64 buckets and doubles from there. Entries are relinked, not copied, so the text
    // pointers already handed out stay valid.
    void Grow() {
        uint32_t slots = buckets ? 2 * (mask + 1) : 64;
        auto** fresh = static_cast<SharedName**>(AllocateOrDie(sizeof(SharedName*) * slots));
        std::memset(fresh, 0, sizeof(SharedName*) * slots);
        for (uint32_t i = 0; buckets && i <= mask; ++i) {
            for (SharedName* entry = buckets[i]; entry;) {
                SharedName* next = entry->next;
                entry->next = fresh[entry->hash & (slots - 1)];
                fresh[entry->hash & (slots - 1)] = entry;
                entry = next;
            }
        }
        FreeMemory(buckets);
        buckets = fresh;
        mask = slots - 1;
    }
};

// Never destroyed: members may be released by destructors of other statics.
NameTable& Table() {
    static NameTable* table = new NameTable;
    return *table;
}

} // namespace

char* ShareMemberName(const char* name) {
    NameTable& table = Table();
    size_t length = std::strlen(name);
    uint32_t hash = NameHash(name, length);
    if (table.buckets) {
        for (SharedName* entry = table.buckets[hash & table.mask]; entry; entry = entry->next) {
            if (entry->hash == hash && std::memcmp(entry->text, name, length + 1) == 0) {
                ++entry->count;
                return entry->text;
            }
        }
    }
    // Grows when there are as many names as buckets: with 64 names in 64 buckets, the next new
    // name makes it 128. This must come before the bucket is picked, as the mask changes.
    if (!table.buckets || uint32_t(table.count) > table.mask)
        table.Grow();
    auto* entry = static_cast<SharedName*>(AllocateOrDie(offsetof(SharedName, text) + length + 1));
    std::memcpy(entry->text, name, length + 1);
    entry->hash = hash;
    entry->count = 1;
    SharedName** bucket = &table.buckets[hash & table.mask];
    entry->next = *bucket;
    *bucket = entry;
    ++table.count;
    return entry->text;
}

void ReleaseMemberName(char* name) {
    SharedName* entry = EntryOf(name);
    if (--entry->count > 0)
        return;
    NameTable& table = Table();
    SharedName** link = &table.buckets[entry->hash & table.mask];
    // Walks the links rather than the entries, so unlinking the first entry of a bucket needs no
    // special case.
    while (*link != entry)
        link = &(*link)->next;
    *link = entry->next;
    FreeMemory(entry);
    // The last name takes the buckets with it; the next ShareMemberName finds null and lets Grow
    // start afresh.
    if (--table.count == 0) {
        FreeMemory(table.buckets);
        table.buckets = nullptr;
        table.mask = 0;
    }
}

long LiveMemberNameCount() { return Table().count; }
