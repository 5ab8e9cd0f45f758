// Blocks: creation and release, slots, growth at both ends, spans and the
// links between multi-dimensional blocks and their sub-arrays.
#include "base/Fatal.h"
#include "core/eval/ElementStorage.h"
#include "core/eval/Errors.h"
#include "core/eval/ValueBlocks.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

DataBlock* SoleParent(const DataBlock* sub) {
    return (sub->parents & SoleParentTag)
               ? reinterpret_cast<DataBlock*>(sub->parents & ~SoleParentTag)
               : nullptr;
}

ParentLink* Links(const DataBlock* sub) { return reinterpret_cast<ParentLink*>(sub->parents); }
void SetLinks(DataBlock* sub, ParentLink* head) {
    sub->parents = reinterpret_cast<ParentWord>(head);
}

// The link of `parent` moves to the front of the list when found: the
// parent that linked or unlinked last is the likeliest next.
ParentLink** FindLink(ParentLink** head, DataBlock* parent) {
    for (ParentLink** link = head; *link; link = &(*link)->next) {
        if ((*link)->parent == parent)
            return link;
    }
    return nullptr;
}

void LinkParent(DataBlock* sub, DataBlock* parent) {
    if (!sub->parents) {
        sub->parents = reinterpret_cast<ParentWord>(parent) | SoleParentTag;
        sub->soleParentCount = 1;
        return;
    }
    if (DataBlock* sole = SoleParent(sub)) {
        if (sole == parent) {
            ++sub->soleParentCount;
            return;
        }
        // A second parent: both go into a list.
        auto* first = new ParentLink{nullptr, sole, sub->soleParentCount};
        sub->soleParentCount = 0;
        SetLinks(sub, new ParentLink{first, parent, 1});
        return;
    }
    ParentLink* head = Links(sub);
    ParentLink** found = FindLink(&head, parent);
    if (!found) {
        SetLinks(sub, new ParentLink{head, parent, 1});
        return;
    }
    ParentLink* link = *found;
    ++link->count;
    if (found != &head) {
        *found = link->next;
        link->next = head;
        head = link;
    }
    SetLinks(sub, head);
}

void UnlinkParent(DataBlock* sub, DataBlock* parent) {
    if (DataBlock* sole = SoleParent(sub)) {
        if (sole == parent && --sub->soleParentCount == 0)
            sub->parents = 0;
        return;
    }
    ParentLink* head = Links(sub);
    ParentLink** found = FindLink(&head, parent);
    if (!found)
        return;
    ParentLink* link = *found;
    *found = link->next;
    if (--link->count == 0) {
        delete link;
    } else {
        link->next = head;
        head = link;
    }
    SetLinks(sub, head);
}

// Drops every link (a block nobody refers to should have none left).
void DropLinks(DataBlock* sub) {
    if (!SoleParent(sub)) {
        ParentLink* link = Links(sub);
        while (link) {
            ParentLink* next = link->next;
            delete link;
            link = next;
        }
    }
    sub->parents = 0;
    sub->soleParentCount = 0;
}

// The storage size of `length` slots. Beyond what one block may hold (and
// what a 32-bit address space could ever hold) it is out of memory.
size_t StorageBytes(const DataBlock* block, int64_t length) {
    size_t slot = SlotSize(block);
    if (length < 0 || uint64_t(length) > UINT32_MAX || uint64_t(length) > SIZE_MAX / slot)
        FatalError(ErrorNumber::OutOfMemory);
    return size_t(length) * slot;
}

} // namespace

#ifdef ORVAN_RECORDS_ON_HEAP
SpareHandles spareHandles{{}, 0, 0};
#else
SpareHandles spareHandles{{}, 0, SpareHandles::Capacity};
#endif

long SpareNumberCount() { return spareHandles.count; }

void InitSlots(DataBlock* block, unsigned char* at, int64_t index, size_t count) {
    if (block->dimensions >= 2) {
        auto* slots = reinterpret_cast<SubArrayRef*>(at);
        for (size_t i = 0; i < count; ++i) {
            DataBlock* sub = NewBlock(block->type, block->dimensions - 1, block->isString);
            LinkParent(sub, block);
            slots[i] = SubArrayRef{sub, 0};
        }
    } else {
        // A zero word is an empty member list too.
        std::memset(at, 0, count * SlotSize(block));
    }
}

void ReleaseSlots(DataBlock* block, unsigned char* at, int64_t index, size_t count) {
    if (block->dimensions >= 2) {
        auto* slots = reinterpret_cast<SubArrayRef*>(at);
        for (size_t i = 0; i < count; ++i) {
            UnlinkParent(slots[i].block, block);
            ReleaseBlock(slots[i].block);
        }
    } else if (block->type == TypeStructure) {
        auto* lists = reinterpret_cast<MemberList*>(at);
        for (size_t i = 0; i < count; ++i)
            ClearMembers(&lists[i]);
    }
}

DataBlock* NewBlock(uint8_t type, int dimensions, bool isString) {
    DataBlock* block = AllocateBlockRecord();
    block->refCount = 1;
    block->type = type;
    block->elementSize = ElementSizeOf(type);
    block->isString = isString ? 1 : 0;
    block->dimensions = static_cast<uint8_t>(dimensions);
    if (dimensions == 0) {
        if (type == TypeStructure)
            block->storage.members = NewMemberList();
        return block;
    }
    block->firstIndex = 0;
    block->length = 1;
    block->storage.elements = AllocateElements(SlotSize(block));
    InitSlots(block, static_cast<unsigned char*>(block->storage.elements), 0, 1);
    return block;
}

void RetainBlock(DataBlock* block) { ++block->refCount; }

namespace {

void FreeBlock(DataBlock* block) {
    if (block->dimensions == 0) {
        if (block->type == TypeStructure)
            FreeMemberList(block->storage.members);
    } else {
        ReleaseBlockStorage(block);
    }
    // A block nobody refers to is in no slot, so no link should be left.
    DropLinks(block);
    FreeBlockRecord(block);
}

} // namespace

void ReleaseBlock(DataBlock* block) {
    if (--block->refCount > 0)
        return;
    if (block->type != TypeStructure && block->dimensions < 2) {
        FreeBlock(block); // holds no other block
        return;
    }
    // Blocks freed while another is being freed wait in a list, so that a
    // chain of a million structures is freed in a loop, not a million nested
    // calls deep.
    thread_local std::vector<DataBlock*> waiting;
    thread_local bool freeing = false;
    waiting.push_back(block);
    if (freeing)
        return;
    freeing = true;
    while (!waiting.empty()) {
        DataBlock* next = waiting.back();
        waiting.pop_back();
        FreeBlock(next);
    }
    freeing = false;
}

void FreeBlockElements(DataBlock* block) {
    if (block->storage.elements)
        FreeElements(ElementAllocation(block));
    block->storage.elements = nullptr;
    block->frontRoom = 0;
}

void GrowStorage(DataBlock* block, int32_t index) {
    const void* before = block->storage.elements;
    int64_t wanted = index;
    int64_t first = block->firstIndex;
    int64_t last = LastIndex(block);
    size_t slot = SlotSize(block);
    size_t oldBytes = size_t(block->length) * slot;
    if (wanted < first) {
        int64_t extra = first - wanted;
        auto* storage = static_cast<unsigned char*>(block->storage.elements);
        if (uint64_t(extra) > block->frontRoom) {
            // Room for as many slots again as the block has, so that growing
            // one slot at a time at the front moves each slot a bounded
            // number of times.
            int64_t room = extra + (int64_t(block->length) < 16 ? 16 : int64_t(block->length));
            if (room > int64_t(UINT32_MAX) - int64_t(block->length))
                room = extra;
            size_t roomBytes = StorageBytes(block, room);
            StorageBytes(block, int64_t(block->length) + room); // the limit on the total
            auto* fresh = static_cast<unsigned char*>(AllocateElements(roomBytes + oldBytes));
            if (oldBytes)
                std::memcpy(fresh + roomBytes, storage, oldBytes);
            FreeBlockElements(block);
            storage = fresh + roomBytes;
            block->frontRoom = static_cast<uint32_t>(room);
        }
        storage -= size_t(extra) * slot;
        block->frontRoom -= static_cast<uint32_t>(extra);
        InitSlots(block, storage, wanted, size_t(extra));
        block->storage.elements = storage;
        block->firstIndex = index;
        block->length += static_cast<uint32_t>(extra);
    } else if (wanted > last) {
        int64_t extra = wanted - last;
        size_t roomBytes = size_t(block->frontRoom) * slot;
        size_t newBytes = StorageBytes(block, int64_t(block->length) + extra);
        StorageBytes(block, int64_t(block->length) + extra + block->frontRoom);
        auto* allocation = static_cast<unsigned char*>(
            block->storage.elements ? ElementAllocation(block) : nullptr);
        auto* storage = static_cast<unsigned char*>(ReallocateElements(
                            allocation, roomBytes + oldBytes, roomBytes + newBytes)) +
                        roomBytes;
        if (block->dimensions == 1 && block->type != TypeStructure)
            std::memset(storage + oldBytes, 0, newBytes - oldBytes); // numbers start as zero
        else
            InitSlots(block, storage + oldBytes, last + 1, size_t(extra));
        block->storage.elements = storage;
        block->length += static_cast<uint32_t>(extra);
    }
    // The member lists of a structure array live in its slots.
    if (block->type == TypeStructure && block->storage.elements != before)
        ++memberGeneration;
}

SubArrayRef* SubArrayAt(DataBlock* block, int32_t index) {
    GrowToStore(block, index);
    return reinterpret_cast<SubArrayRef*>(SlotAddress(block, index));
}

void ReplaceSubArray(DataBlock* parent, int32_t index, DataBlock* sub, int32_t position) {
    SubArrayRef* slot = SubArrayAt(parent, index);
    slot->position = position;
    if (slot->block == sub)
        return;
    RetainBlock(sub);
    LinkParent(sub, parent);
    DataBlock* old = slot->block;
    slot->block = sub;
    UnlinkParent(old, parent);
    ReleaseBlock(old);
    // The array now contains storage that came from elsewhere; both sides
    // must agree on the type and the mark again.
    if (parent->type == TypeUndefined && sub->type != TypeUndefined)
        SetBlockType(parent, sub->type);
    else if (sub->type == TypeUndefined && parent->type != TypeUndefined)
        SetBlockType(sub, parent->type);
    if (parent->isString != sub->isString)
        MarkBlockString(parent->isString ? sub : parent);
}

void ReleaseBlockStorage(DataBlock* block) {
    if (block->dimensions == 0)
        return;
    ReleaseSlots(block, static_cast<unsigned char*>(block->storage.elements), block->firstIndex,
                 block->length);
    FreeBlockElements(block);
    block->length = 0;
}

void SetBlockSpan(DataBlock* block, int64_t low, int64_t high) {
    if (block->dimensions == 0)
        return;
    if (high < low) {
        ReleaseBlockStorage(block);
        return;
    }
    size_t slot = SlotSize(block);
    size_t newBytes = StorageBytes(block, high - low + 1);
    auto* fresh = static_cast<unsigned char*>(AllocateElements(newBytes));
    auto* old = static_cast<unsigned char*>(block->storage.elements);
    int64_t oldLow = block->firstIndex;
    int64_t oldHigh = LastIndex(block);
    int64_t keepLow = low > oldLow ? low : oldLow;
    int64_t keepHigh = high < oldHigh ? high : oldHigh;
    if (keepLow > keepHigh) {
        ReleaseSlots(block, old, oldLow, block->length);
        InitSlots(block, fresh, low, size_t(high - low + 1));
    } else {
        // Slots keep their absolute index, so the parent links of the kept
        // sub-arrays stay right.
        ReleaseSlots(block, old, oldLow, size_t(keepLow - oldLow));
        ReleaseSlots(block, old + size_t(keepHigh + 1 - oldLow) * slot, keepHigh + 1,
                     size_t(oldHigh - keepHigh));
        std::memcpy(fresh + size_t(keepLow - low) * slot, old + size_t(keepLow - oldLow) * slot,
                    size_t(keepHigh - keepLow + 1) * slot);
        InitSlots(block, fresh, low, size_t(keepLow - low));
        InitSlots(block, fresh + size_t(keepHigh + 1 - low) * slot, keepHigh + 1,
                  size_t(high - keepHigh));
    }
    FreeBlockElements(block);
    block->storage.elements = fresh;
    if (block->type == TypeStructure && block->dimensions == 1)
        ++memberGeneration; // the member lists moved with the slots
    block->firstIndex = static_cast<int32_t>(low);
    block->length = static_cast<uint32_t>(high - low + 1);
}

// --- Handles ----------------------------------------------------------------

Value* NewValueRecord(uint8_t type, int dimensions) {
    Value* value = AllocateValueRecord();
    value->block = NewBlock(type, dimensions, false);
    return value;
}

void ReleaseValueRecord(Value* value) {
    if (value->inMemberRecord) {
        // A member's handle that a running call held beyond its entry.
        FreeMemberRecord(RecordOfHandle(value));
        return;
    }
    DataBlock* block = value->block;
    if (spareHandles.count < spareHandles.limit && block->refCount == 1 && block->dimensions == 1 &&
        block->type != TypeStructure && !block->parents) {
        // Its storage goes; the pair is a scalar spare from now on.
        FreeBlockElements(block);
        block->dimensions = 0;
        spareHandles.handles[spareHandles.count++] = value;
        return;
    }
    ReleaseBlock(value->block);
    FreeValueRecord(value);
}

namespace {

constexpr size_t ScalarHeadBytes = offsetof(DataBlock, length);
static_assert(ScalarHeadBytes == sizeof(Member::scalarBlock), "a member holds a scalar's head");

// The contents of a held scalar in a block record of its own, when there is
// anything to release (a structure's members); the held block is left
// undefined and empty.
DataBlock* TakeOutHeld(DataBlock* held) {
    DataBlock* own = nullptr;
    if (held->type == TypeStructure) {
        own = AllocateBlockRecord();
        std::memcpy(static_cast<void*>(own), held, ScalarHeadBytes);
        own->refCount = 1;
    }
    std::memset(static_cast<void*>(held), 0, ScalarHeadBytes);
    held->refCount = HeldScalarCount;
    return own;
}

} // namespace

void ReleaseHeldScalar(DataBlock* held) {
    if (DataBlock* own = TakeOutHeld(held))
        ReleaseBlock(own);
}

void SeparateBlock(Value* value) {
    DataBlock* held = value->block;
    DataBlock* own = AllocateBlockRecord();
    std::memcpy(static_cast<void*>(own), held, ScalarHeadBytes);
    own->refCount = 1;
    std::memset(static_cast<void*>(held), 0, ScalarHeadBytes);
    held->refCount = HeldScalarCount;
    value->block = own;
}

DataBlock* ShareableBlock(Value* value) {
    if (HoldsScalarInRecord(value))
        SeparateBlock(value);
    return value->block;
}

void ReplaceBlock(Value* value, DataBlock* block, int32_t position) {
    DataBlock* old = value->block;
    if (value->inMemberRecord) {
        DataBlock* held = HeldScalarBlock(RecordOfHandle(value));
        if (block->dimensions == 0 && block->refCount == 1) {
            // A fresh scalar, which nobody else holds: it moves into the
            // record, so that the member's scalar stays there.
            DataBlock* released = old == held ? TakeOutHeld(held) : old;
            std::memcpy(static_cast<void*>(held), block, ScalarHeadBytes);
            held->refCount = HeldScalarCount;
            FreeBlockRecord(block);
            value->block = held;
            value->position = position;
            if (released)
                ReleaseBlock(released);
            return;
        }
        value->block = block;
        value->position = position;
        if (old == held)
            ReleaseHeldScalar(held);
        else
            ReleaseBlock(old);
        return;
    }
    value->block = block;
    value->position = position;
    ReleaseBlock(old);
}
