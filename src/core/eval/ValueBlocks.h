// Block-level operations shared by the value files: creation, slots, growth,
// parent links and the changes of shape that must reach every linked block.
// Nothing outside src/eval/Value*.cpp and Members.cpp should need these.
#pragma once

#include "core/eval/Value.h"

// Under AddressSanitizer records are not recycled, so that a use after
// release is caught instead of hidden by reuse.
#if defined(__SANITIZE_ADDRESS__)
#define ORVAN_RECORDS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVAN_RECORDS_ON_HEAP 1
#endif
#endif

// Handle and block records come from free-list pools.
Value* AllocateValueRecord();
void FreeValueRecord(Value* value);
DataBlock* AllocateBlockRecord();
void FreeBlockRecord(DataBlock* block);

// Released scalar temporaries kept with their blocks for the next one (see
// DataBlock.cpp); they count as free.
long SpareNumberCount();

// Calls `visit` with every block that has a slot referring to `block`. A
// scalar is nobody's sub-array; a scalar held in a member record has no
// parent word at all.
template <class Visit> inline void ForEachParent(const DataBlock* block, Visit visit) {
    if (block->dimensions == 0)
        return;
    if (block->parents & SoleParentTag) {
        visit(reinterpret_cast<DataBlock*>(block->parents & ~SoleParentTag));
        return;
    }
    for (auto* link = reinterpret_cast<ParentLink*>(block->parents); link; link = link->next)
        visit(link->parent);
}

// A block of that type and dimension count with one reference; an array
// gets one zero slot at index 0 (sub-arrays of one dimension less, marked
// like the new block, for two or more dimensions).
DataBlock* NewBlock(uint8_t type, int dimensions, bool isString);

// Bytes per storage slot: a SubArrayRef for two or more dimensions, a
// MemberList for structures, the element size otherwise.
inline size_t SlotSize(const DataBlock* block) {
    if (block->dimensions >= 2)
        return sizeof(SubArrayRef);
    if (block->type == TypeStructure)
        return sizeof(MemberList);
    return block->elementSize;
}

inline int64_t LastIndex(const DataBlock* block) {
    return int64_t(block->firstIndex) + int64_t(block->length) - 1;
}

// Fills or releases `count` slots at storage `at`, standing for the indices
// from `index` on: zero bytes (empty member lists for structures), or new
// sub-arrays linked back to the block.
void InitSlots(DataBlock* block, unsigned char* at, int64_t index, size_t count);
void ReleaseSlots(DataBlock* block, unsigned char* at, int64_t index, size_t count);

// Makes an array block store `index`, at the front or at the end. Storage
// never shrinks here. Inline for the common case of an index already
// stored; GrowStorage does the growing.
void GrowStorage(DataBlock* block, int32_t index);
inline void GrowToStore(DataBlock* block, int32_t index) {
    if (block->dimensions == 0)
        return;
    int64_t offset = int64_t(index) - block->firstIndex;
    if (offset < 0 || offset >= int64_t(block->length))
        GrowStorage(block, index);
}
// The storage of a stored slot.
inline unsigned char* SlotAddress(DataBlock* block, int32_t index) {
    return static_cast<unsigned char*>(block->storage.elements) +
           size_t(int64_t(index) - block->firstIndex) * SlotSize(block);
}
// The slot of a block with two or more dimensions, grown to exist.
SubArrayRef* SubArrayAt(DataBlock* block, int32_t index);

// Makes slot `index` of a multi-dimensional block refer to `sub` at
// `position`, moving the reference and the parent link from the old one.
void ReplaceSubArray(DataBlock* parent, int32_t index, DataBlock* sub, int32_t position);

// The start of the allocation that holds the block's slots, and its
// release (the block is then without storage).
inline void* ElementAllocation(const DataBlock* block) {
    return static_cast<unsigned char*>(block->storage.elements) -
           size_t(block->frontRoom) * SlotSize(block);
}
void FreeBlockElements(DataBlock* block);

// Makes the block store exactly the absolute indices `low` to `high`.
void SetBlockSpan(DataBlock* block, int64_t low, int64_t high);
// Frees every slot and the element storage.
void ReleaseBlockStorage(DataBlock* block);

// Raises the block (and so every block linked to it) to `wanted` dimensions.
void RaiseDimensions(DataBlock* block, int wanted);
// Gives an undefined block (and every linked block) its type.
void SetBlockType(DataBlock* block, uint8_t type);
// Sets the string mark on the block and every linked block.
void MarkBlockString(DataBlock* block);
// After bytes were written: a marked byte array whose last slot is not zero
// gets one more slot holding zero.
void KeepTerminator(DataBlock* block);

// The block and position an array handle stands for: for an element of a
// multi-dimensional block the sub-array in its slot, else the handle's own.
struct Resolved {
    DataBlock* block;
    int32_t position;
};
Resolved ResolveArray(const Value* value);

// Storage of the scalar at the handle (inline, or the slot of an element of
// a one-dimensional block, grown to exist); null when it is an array.
unsigned char* ScalarAddress(const Value* value);

// Gives the handle another block (one reference already held for it).
void ReplaceBlock(Value* value, DataBlock* block, int32_t position);

// --- Blocks held in member records -------------------------------------------
//
// A scalar member keeps its block inside its record (Member::scalarBlock):
// only the head of a DataBlock, so nothing may touch the array fields of
// such a block, and it is never raised in place. Whatever would make it an
// array, or keep it beyond its handle, first moves it into a record of its
// own (SeparateBlock); a scalar block given to a member's handle moves in
// (ReplaceBlock). So a member's handle holds either its own scalar block or
// an array. Its count is one above its holders': the record's own, so that
// it is never freed as a record and never taken for a temporary that
// nobody else holds.
constexpr int32_t HeldScalarCount = 2;

inline Member* RecordOfHandle(Value* value) {
    return reinterpret_cast<Member*>(reinterpret_cast<unsigned char*>(value) -
                                     offsetof(Member, value));
}
inline DataBlock* HeldScalarBlock(Member* member) {
    return reinterpret_cast<DataBlock*>(member->scalarBlock);
}
inline bool HoldsScalarInRecord(Value* value) {
    return value->inMemberRecord && value->block == HeldScalarBlock(RecordOfHandle(value));
}
// Moves a scalar held in a member record into a block record of its own.
void SeparateBlock(Value* value);
// Releases what a scalar held in a member record holds (a structure's
// members, freed as any block is: in a loop however deep they nest) and
// leaves it undefined.
void ReleaseHeldScalar(DataBlock* held);

// A member record with its handle bound once (the entry's binding) and a
// fresh value of that type and dimension count.
Member* NewMemberRecord(const char* name, uint8_t type, int dimensions);
// Releases what the member's handle holds, the name and the record.
void FreeMemberRecord(Member* member);

// The member list record of a scalar structure (an array of structures
// holds its lists in its slots).
MemberList* NewMemberList();
// Releases the members and the list.
void FreeMemberList(MemberList* members);
