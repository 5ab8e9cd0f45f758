// Structure members: named handles kept in creation order.
#include "base/Memory.h"
#include "base/Text.h"
#include "core/eval/MemberNames.h"
#include "core/eval/NameIndex.h"
#include "core/eval/ValueBlocks.h"

#include <cstring>

// CachedMemberMiss stamps this number into the caches it fills, and ClearMembers raises it, so a
// cache filled before a clear carries an outdated number.
uint64_t memberGeneration = 0;

MemberList* NewMemberList() { return TakeRecord<MemberList>(listRecords, CarveListRecord); }

void FreeMemberList(MemberList* members) {
    ClearMembers(members);
    GiveRecord(listRecords, members, DropListRecord);
}

void ClearMembers(MemberList* members) {
    // Taken before the list is emptied; the loop below then works from this chain alone.
    Member* member = FirstMember(members);
    ++memberGeneration; // see MemberCache
    // Emptied first: releasing a member can reach back into this structure
    // only through the list, which must then look empty, not half freed.
    if (IsIndexedList(members)) {
        // Only the index and its holder go here. The members stay linked through `next` and are
        // released one by one below.
        IndexedMembers* indexed = IndexedPart(members);
        FreeMemory(indexed->index);
        FreeMemory(indexed);
    }
    members->word = 0;
    while (member) {
        // Read first, because both branches below make member->next unusable.
        Member* next = member->next;
        if (member->value->Bindings() > 1) {
            // A running call holds the handle: its release frees the record.
            DropBinding(member->value);
            ReleaseMemberName(member->name);
            member->name = nullptr;
            member->next = nullptr;
        } else {
            FreeMemberRecord(member);
        }
        member = next;
    }
}

// Makes a member that is not yet in any list. An array gets a block of its own; a scalar uses the
// block held inside the record and needs no separate allocation.
Member* NewMemberRecord(const char* name, uint8_t type, int dimensions) {
    auto* member = TakeRecord<Member>(memberRecords, CarveMemberRecord);
    member->name = ShareMemberName(name);
    Value* value = member->value;
    AddBinding(value); // the entry's own binding
    value->inMemberRecord = 1;
    if (dimensions > 0) {
        value->block = NewBlock(type, dimensions, false);
        return member;
    }
    DataBlock* block = HeldScalarBlock(member);
    block->refCount = HeldScalarCount;
    block->type = type;
    block->elementSize = ElementSizeOf(type);
    // A nested structure starts with an empty member list, so members can be added to it at once.
    if (type == TypeStructure)
        block->storage.members = NewMemberList();
    value->block = block;
    return member;
}

void FreeMemberRecord(Member* member) {
    DataBlock* block = member->value->block;
    // The address tells which kind of block the value has now: the record's own one is released in
    // place, any other gives back a reference.
    if (block == HeldScalarBlock(member))
        ReleaseHeldScalar(block);
    else
        ReleaseBlock(block);
    // The name is already null when ClearMembers gave it back while the handle was still held
    // elsewhere.
    if (member->name)
        ReleaseMemberName(member->name);
    GiveRecord(memberRecords, member, DropMemberRecord);
}

Value* IndexedMember(const MemberList* members, const char* name) {
    Member* member = IndexedPart(members)->index->Find(name);
    return member ? member->value : nullptr;
}

// Finds a member by name with letter case ignored, through the index if there is one and by
// walking the list otherwise.
Member* ListedEntry(const MemberList* members, const char* name) {
    if (IsIndexedList(members))
        return IndexedPart(members)->index->Find(name);
    for (Member* member = FirstMember(members); member; member = member->next) {
        if (SameFoldedName(member->name, name))
            return member;
    }
    return nullptr;
}

Value* CachedMemberMiss(const MemberList* members, const char* name, MemberCache* cache) {
    Member* member = ListedEntry(members, name);
    // A name that is not found leaves the cache alone. AddMember does not raise memberGeneration,
    // so a remembered absence could not be told from a member added later.
    if (!member)
        return nullptr;
    *cache = MemberCache{members, member, memberGeneration};
    return member->value;
}

// Returns null for anything that is not a structure, and for an array of structures taken as a
// whole. A scalar's block points to its list, while for an array element the list record itself
// lies at the element's address.
MemberList* MembersOf(Value* value) {
    if (value->block->type != TypeStructure)
        return nullptr;
    if (!value->IsElement())
        return value->block->dimensions == 0 ? value->block->storage.members : nullptr;
    return reinterpret_cast<MemberList*>(ScalarAddress(value));
}

namespace {

// The new member at the end of the list: out of line, so that the search
// before it needs no frame of its own.
[[gnu::noinline]] Value* AddMember(MemberList* members, const char* name, uint8_t type,
                                   int dimensions) {
    Member* member = NewMemberRecord(name, type, dimensions);
    if (IsIndexedList(members)) {
        IndexedMembers* indexed = IndexedPart(members);
        // The index knows the last entry, so appending needs no walk. IndexAppended may move the
        // index and stores the new address in the holder, so the list's word stays as it is.
        indexed->index->last->next = member;
        IndexAppended(&indexed->index, indexed->head, member);
        return member->value;
    }
    auto* head = reinterpret_cast<Member*>(members->word);
    if (!head) {
        members->word = reinterpret_cast<uintptr_t>(member);
        return member->value;
    }
    Member* last = head;
    // This walk stays short, since a list gets its index on reaching IndexedFrom members.
    while (last->next)
        last = last->next;
    last->next = member;
    NameIndex<Member>* index = nullptr;
    // The member must already be linked, as the count and the build both start from the head. With
    // IndexedFrom at 8, the eighth member is the one that brings an index.
    IndexAppended(&index, head, member);
    if (index) {
        auto* indexed = static_cast<IndexedMembers*>(AllocateOrDie(sizeof(IndexedMembers)));
        *indexed = IndexedMembers{head, index};
        // From here on the word points to the holder instead of the first member, and the tag is
        // what tells the two apart.
        members->word = reinterpret_cast<uintptr_t>(indexed) | IndexedListTag;
    }
    return member->value;
}

inline Value* FindInList(MemberList* members, const char* name, bool create, uint8_t type,
                         int dimensions) {
    // An existing member is returned as it is; type and dimensions matter only for a new one.
    if (Value* value = ListedMember(members, name))
        return value;
    return create ? AddMember(members, name, type, dimensions) : nullptr;
}

} // namespace

// Returns null if the value has no member list, or if the name is absent and `create` is false.
Value* FindMember(Value* structure, const char* name, bool create, uint8_t type, int dimensions) {
    MemberList* members = MembersOf(structure);
    if (!members)
        return nullptr;
    return FindInList(members, name, create, type, dimensions);
}

// Reaches a member of an array element directly by index. A handle that is itself an element gives
// null, and a member created here starts as an undefined scalar.
Value* StoredElementMember(Value* array, int32_t index, const char* name, bool create) {
    MemberList* members = array->IsElement() ? nullptr : StoredElementMembers(array, index);
    return members ? FindInList(members, name, create, TypeUndefined, 0) : nullptr;
}

// Steps through the members in creation order: pass null to start, then the member returned last,
// until null comes back. `previous` must still be in the list, because its link is read.
Member* NextMember(Value* structure, Member* previous) {
    if (previous)
        return previous->next;
    MemberList* members = MembersOf(structure);
    return members ? FirstMember(members) : nullptr;
}
