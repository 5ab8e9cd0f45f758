/*
 * Holds one block per integer or float value in two tables and points later literals of that value
 * at it. A table has a reference of its own to each block, which the destructor drops.
 */
#include "core/eval/SharedLiterals.h"

#include "core/eval/ValueBlocks.h"

#include <cstring>

SharedLiterals::~SharedLiterals() {
    for (auto& [key, block] : integers_)
        ReleaseBlock(block);
    for (auto& [key, block] : floats_)
        ReleaseBlock(block);
}

void SharedLiterals::Share(Value* literal) {
    DataBlock* block = literal->block;
    if (literal->IsLvalue() || literal->isLiteralText || literal->position != 0 ||
        block->dimensions != 0 || block->refCount != 1 ||
        block->elementSize != ElementSizeOf(block->type))
        return;
    std::unordered_map<uint64_t, DataBlock*>* table;
    uint64_t key;
    if (block->type == TypeInteger) {
        table = &integers_;
        key = static_cast<uint32_t>(block->storage.intValue);
    } else if (block->type == TypeFloat) {
        table = &floats_;
        std::memcpy(&key, &block->storage.floatValue, sizeof key); // -0.0 stays apart from 0.0
    } else {
        return;
    }
    auto [at, added] = table->emplace(key, block);
    // For a block just added this is the table's reference; for one found there it is the
    // literal's.
    RetainBlock(at->second);
    if (!added)
        ReplaceBlock(literal, at->second, 0);
}
