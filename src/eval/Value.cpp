/*
 * Implements values as handles onto reference-counted data blocks. A Value pairs a block with a
 * position, so several values can share one block and look at different places in it.
 * One-dimensional blocks own a heap buffer that the write functions extend through GrowTo before
 * they store anything, while an integer made by NewIntValue sits in the block itself. Two
 * file-wide counters follow creation and release of values and blocks.
 */
#include "eval/Value.h"

#include "eval/Memory.h"

#include <cstring>

namespace {
long liveValues = 0;
long liveBlocks = 0;

// The initial reference belongs to the caller. An array starts with one zeroed element, so GrowTo
// has a buffer and a nonzero length to work from.
DataBlock* NewBlock(uint8_t type, int dimensions) {
    auto* block = new DataBlock{};
    ++liveBlocks;
    block->refCount = 1;
    block->type = type;
    block->elementSize = ElementSizeOf(type);
    block->dimensions = static_cast<uint8_t>(dimensions);
    if (dimensions == 1) {
        block->length = 1;
        block->storage.elements = AllocateOrDie(block->elementSize);
        std::memset(block->storage.elements, 0, block->elementSize);
    }
    return block;
}

// Takes an absolute index, not a count. With firstIndex 1, length 1 and last 4, the stored end is
// 1 and the new length 4, so three elements are added and zeroed. It never shrinks.
void GrowTo(DataBlock* block, int32_t last) {
    int32_t stored = block->firstIndex + static_cast<int32_t>(block->length) - 1;
    if (last <= stored)
        return;
    size_t oldBytes = size_t(block->length) * block->elementSize;
    size_t newLength = size_t(last - block->firstIndex) + 1;
    block->storage.elements = ReallocateOrDie(block->storage.elements, newLength * block->elementSize);
    std::memset(static_cast<char*>(block->storage.elements) + oldBytes, 0,
                newLength * block->elementSize - oldBytes);
    block->length = static_cast<uint32_t>(newLength);
}
} // namespace

Value* NewValue(uint8_t type, int dimensions) {
    auto* value = new Value{};
    ++liveValues;
    value->block = NewBlock(type, dimensions);
    return value;
}

Value* NewIntValue(int32_t number) {
    Value* value = NewValue(TypeInteger, 0);
    value->block->storage.intValue = number;
    return value;
}

void RetainBlock(DataBlock* block) { ++block->refCount; }

void ReleaseBlock(DataBlock* block) {
    if (--block->refCount > 0)
        return;
    // Must mirror NewBlock, which allocates elements for one dimension only.
    if (block->dimensions == 1)
        FreeMemory(block->storage.elements);
    --liveBlocks;
    delete block;
}

void ReleaseValue(Value* value) {
    ReleaseBlock(value->block);
    --liveValues;
    delete value;
}

int DimensionsLeft(const Value* value) {
    return value->block->dimensions - (value->IsElement() ? 1 : 0);
}

bool IsDefined(const Value* value, InterpContext*) { return value->block->type != TypeUndefined; }

bool Assign(Value* target, InterpContext*, Value* source) {
    // Retain before release: if both values share a block holding its last reference, the reverse
    // order would delete it before it is reattached.
    RetainBlock(source->block);
    ReleaseBlock(target->block);
    target->block = source->block;
    target->position = source->position;
    return true;
}

void WriteBytes(Value* value, const void* bytes, int32_t start, size_t count) {
    DataBlock* block = value->block;
    int32_t first = value->position + start;
    GrowTo(block, first + static_cast<int32_t>(count) - 1);
    std::memcpy(static_cast<char*>(block->storage.elements) + (first - block->firstIndex), bytes,
                count);
    // Keeps strings zero-terminated: if the last stored byte is nonzero, growing by one element
    // appends a zero.
    if (block->isString) {
        const char* data = static_cast<const char*>(block->storage.elements);
        if (data[block->length - 1] != 0)
            GrowTo(block, block->firstIndex + static_cast<int32_t>(block->length));
    }
}

long LiveValueCount() { return liveValues; }
long LiveBlockCount() { return liveBlocks; }

bool WriteElement(Value* value, int32_t index, const void* buffer, uint8_t bufferType) {
    DataBlock* block = value->block;
    int32_t at = value->position + index;
    GrowTo(block, at);
    char* slot = static_cast<char*>(block->storage.elements) +
                 size_t(at - block->firstIndex) * block->elementSize;
    double number = bufferType == TypeFloat     ? *static_cast<const double*>(buffer)
                    : bufferType == TypeInteger ? *static_cast<const int32_t*>(buffer)
                                                : *static_cast<const uint8_t*>(buffer);
    if (block->type == TypeFloat) {
        std::memcpy(slot, &number, sizeof number);
    } else {
        // Integers are copied directly; a float loses its fraction, so 2.9 becomes 2.
        int32_t whole = bufferType == TypeInteger ? *static_cast<const int32_t*>(buffer)
                                                  : static_cast<int32_t>(number);
        if (block->type == TypeInteger)
            std::memcpy(slot, &whole, sizeof whole);
        else
            *slot = static_cast<char>(whole);
    }
    return true;
}

bool ReadElement(Value*, int32_t, void*, uint8_t) { return false; }
