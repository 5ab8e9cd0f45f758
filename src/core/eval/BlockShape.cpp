// Changes of shape that must reach every linked block: more dimensions, a
// type for an undefined block, the string mark. Each walks down the slots
// and up the parent links; a block already in the wanted state stops the
// walk, which is what keeps shared and mutually linked blocks from being
// changed twice.
#include "core/eval/ElementStorage.h"
#include "core/eval/ValueBlocks.h"

#include <cstring>

namespace {

void ReleaseScalarContents(DataBlock* block) {
    if (block->type == TypeStructure)
        FreeMemberList(block->storage.members);
    std::memset(&block->storage, 0, sizeof block->storage);
}

unsigned char* Storage(DataBlock* block) {
    return static_cast<unsigned char*>(block->storage.elements);
}

// One more dimension for this block, then for every array containing it.
void RaiseOne(DataBlock* block) {
    int dimensions = block->dimensions;
    if (dimensions == 0) {
        ReleaseScalarContents(block);
        block->dimensions = 1;
        block->firstIndex = 0;
        block->length = 1;
        block->storage.elements = AllocateElements(SlotSize(block));
        InitSlots(block, Storage(block), 0, 1);
    } else if (dimensions == 1) {
        // The elements are discarded; every stored index gets a fresh row.
        ReleaseSlots(block, Storage(block), block->firstIndex, block->length);
        FreeBlockElements(block);
        block->dimensions = 2;
        block->storage.elements =
            block->length ? AllocateElements(size_t(block->length) * SlotSize(block)) : nullptr;
        InitSlots(block, Storage(block), block->firstIndex, block->length);
    } else {
        // Counted up first, so that the sub-arrays, walking back up to this
        // block, find it already raised.
        block->dimensions = static_cast<uint8_t>(dimensions + 1);
        auto* slots = reinterpret_cast<SubArrayRef*>(Storage(block));
        for (uint32_t i = 0; i < block->length; ++i)
            RaiseDimensions(slots[i].block, dimensions);
    }
    ForEachParent(block,
                  [&](DataBlock* parent) { RaiseDimensions(parent, block->dimensions + 1); });
}

} // namespace

void RaiseDimensions(DataBlock* block, int wanted) {
    if (wanted > MaxDimensions)
        wanted = MaxDimensions;
    while (block->dimensions < wanted)
        RaiseOne(block);
}

void SetBlockType(DataBlock* block, uint8_t type) {
    if (block->type == type)
        return;
    if (block->dimensions == 0) {
        ReleaseScalarContents(block);
        block->type = type;
        block->elementSize = ElementSizeOf(type);
        if (type == TypeStructure)
            block->storage.members = NewMemberList();
    } else if (block->dimensions == 1) {
        // The slot size changes with the type; the slots start over at zero.
        ReleaseSlots(block, Storage(block), block->firstIndex, block->length);
        FreeBlockElements(block);
        block->type = type;
        block->elementSize = ElementSizeOf(type);
        block->storage.elements =
            block->length ? AllocateElements(size_t(block->length) * SlotSize(block)) : nullptr;
        InitSlots(block, Storage(block), block->firstIndex, block->length);
    } else {
        block->type = type;
        block->elementSize = ElementSizeOf(type);
        auto* slots = reinterpret_cast<SubArrayRef*>(Storage(block));
        for (uint32_t i = 0; i < block->length; ++i)
            SetBlockType(slots[i].block, type);
    }
    ForEachParent(block, [&](DataBlock* parent) { SetBlockType(parent, type); });
}

void MarkBlockString(DataBlock* block) {
    if (block->isString)
        return;
    block->isString = 1;
    KeepTerminator(block);
    if (block->dimensions >= 2) {
        auto* slots = reinterpret_cast<SubArrayRef*>(Storage(block));
        for (uint32_t i = 0; i < block->length; ++i)
            MarkBlockString(slots[i].block);
    }
    ForEachParent(block, [](DataBlock* parent) { MarkBlockString(parent); });
}

void KeepTerminator(DataBlock* block) {
    if (!block->isString || block->dimensions != 1 || block->type != TypeByte || block->length == 0)
        return;
    if (Storage(block)[block->length - 1] != 0 && LastIndex(block) < INT32_MAX)
        GrowToStore(block, static_cast<int32_t>(LastIndex(block) + 1));
}
