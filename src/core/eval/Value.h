// Values and their shared storage.
//
// A Value is a handle: a block of storage plus a position in its first
// dimension. Arrays are shared on assignment (two handles on one block), and
// an array plus an integer is the same block seen from another position.
// Numbers and structures are copied. Blocks are reference counted explicitly;
// nothing here counts behind the caller's back: whoever stores a block
// pointer calls RetainBlock, whoever drops one calls ReleaseBlock.
//
// Arrays grow on demand at both ends. A block of two or more dimensions holds
// SubArrayRef slots; each sub-array knows the arrays that contain it through
// its ParentLink list, so that a change of type, of dimension count or of the
// string mark made through any handle reaches every block of the structure.
#pragma once

#include "base/Text.h"
#include "core/eval/RecordPool.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct InterpContext;
struct DataBlock;
struct Member;

// Data type codes, visible to scripts as VOK_UNKNOWN ... VOK_FLOAT.
enum DataType : uint8_t {
    TypeUndefined = 0,
    TypeStructure = 1,
    TypeByte = 2,
    TypeInteger = 3,
    TypeFloat = 4,
};

// The element size that scripts see for a type. A structure element is a
// reference; its storage slot is pointer-sized (see SlotSize).
constexpr uint8_t ElementSizeOf(uint8_t type) {
    return type == TypeStructure ? 4 : type == TypeInteger ? 4 : type == TypeFloat ? 8 : 1;
}

constexpr int MaxDimensions = 255;
constexpr int MaxBindings = 0x7FFF;

template <class Entry> struct NameIndex;

// The members of one structure, in creation order, in one word: the first
// member (null for none), or, with IndexedListTag, an IndexedMembers record.
// A structure that passes a handful of members gets an index by name beside
// the list, so that finding a member costs the same with a thousand members
// as with two. The list has no tail of its own: a short list is walked to
// its end (it was searched just before), a long one finds its end in the
// index.
struct MemberList {
    uintptr_t word;
};
struct IndexedMembers {
    Member* head;
    NameIndex<Member>* index;
};
constexpr uintptr_t IndexedListTag = 1;

inline bool IsIndexedList(const MemberList* members) {
    return (members->word & IndexedListTag) != 0;
}
// Only for an indexed list.
inline IndexedMembers* IndexedPart(const MemberList* members) {
    return reinterpret_cast<IndexedMembers*>(members->word & ~IndexedListTag);
}
inline Member* FirstMember(const MemberList* members) {
    return IsIndexedList(members) ? IndexedPart(members)->head
                                  : reinterpret_cast<Member*>(members->word);
}

// One slot of a block with two or more dimensions: a sub-array of one
// dimension less and a position in it. The slot owns one reference.
struct SubArrayRef {
    DataBlock* block;
    int32_t position;
};

// A multi-dimensional block with `count` slots that refer to the block that
// holds this link. Used only to carry type, dimension and string-mark
// changes up, so one link per parent is enough: a row shared by every slot
// of an array links and unlinks each slot in constant time.
struct ParentLink {
    ParentLink* next;
    DataBlock* parent;
    uint32_t count;
};

// The parents of a block (see ValueBlocks.h for the walk). Nearly every
// sub-array has one parent: that one is kept in the block itself, the
// pointer tagged with its low bit and its count in `soleParentCount`; a
// block with two or more parents keeps a ParentLink list instead.
using ParentWord = uintptr_t;
constexpr ParentWord SoleParentTag = 1;

struct DataBlock {
    int32_t refCount;
    uint8_t type;
    uint8_t elementSize;
    uint8_t isString;   // once set, never cleared
    uint8_t dimensions; // 0 for a scalar
    union {
        uint8_t byteValue;
        int32_t intValue;
        double floatValue;
        MemberList* members; // scalar structure
        void* elements;      // arrays: element storage, null when there is none
    } storage;
    uint32_t length;    // arrays: number of element slots
    int32_t firstIndex; // arrays: index of the first slot
    // Arrays: spare slots allocated before the first one, so that growing at
    // the front costs what growing at the end does (the allocation starts
    // that many slots before `storage.elements`).
    uint32_t frontRoom;
    uint32_t soleParentCount; // slots of the sole parent that refer here
    ParentWord parents;       // 0, a DataBlock* | SoleParentTag, or a ParentLink*
};

struct Value {
    DataBlock* block;
    int32_t position;
    uint16_t bindingWord;  // top bit: isElement; low 15 bits: bindings
    uint8_t isLiteralText; // a flag
    // A flag: the handle is a member's, held inside its member record
    // (Member), which goes when the handle does.
    uint8_t inMemberRecord;

    static constexpr uint16_t ElementBit = 0x8000;
    bool IsElement() const { return (bindingWord & ElementBit) != 0; }
    int Bindings() const { return bindingWord & ~ElementBit; }
    // An Lvalue is bound to a name or is an element reference.
    bool IsLvalue() const { return bindingWord != 0; }
};
static_assert(sizeof(void*) != 8 || sizeof(Value) == 16, "a handle is two words on 64 bits");

// The slot offset of element `position + index` of a one-dimensional
// block (the sum wraps at 32 bits, as index arithmetic does), or -1 when the
// block does not store that element.
inline int64_t StoredSlotOffset(const DataBlock* block, int32_t position, int32_t index) {
    int32_t at =
        static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(index));
    int64_t offset = int64_t(at) - block->firstIndex;
    return offset >= 0 && offset < int64_t(block->length) ? offset : -1;
}

// A member: its entry, its handle and, while it is a scalar, its block, in
// one record, so that a structure in an array costs one record per member.
// The record lives with the element storage, below 4 GiB: scripts take the
// address of the scalar inside it with pointer(). The handle can outlive the
// entry (a running call holds it while the structure is cleared); the record
// then goes when the handle is released.
struct Member {
    Member* next;
    char* name; // as first written; shared by every member of that spelling (MemberNames.h)
    // The handle; an array of one, so that `member->value` is its address.
    Value value[1];
    // The block of a scalar member: the head of a DataBlock, as far as a
    // scalar uses it (see ValueBlocks.h).
    alignas(DataBlock) unsigned char scalarBlock[offsetof(DataBlock, length)];
};
static_assert(sizeof(void*) != 8 || sizeof(Member) == 48, "a member is six words on 64 bits");

// --- Creation and release -------------------------------------------------

// Expressions make and drop a scalar temporary for nearly every operator.
// A released handle whose block is a scalar only it holds is kept here,
// block and all, and the next scalar temporary reuses the pair: no pool
// round trip, no release of the block. The fast paths are inline; the
// limit is 0 where records must not be recycled (see ValueBlocks.h).
struct SpareHandles {
    static constexpr int Capacity = 64;
    Value* handles[Capacity];
    int count;
    int limit;
};
extern SpareHandles spareHandles;

// A spare pair made into a fresh scalar of `type` (not a structure), as
// NewValue makes one. There must be a spare.
inline Value* TakeSpareHandle(uint8_t type) {
    Value* value = spareHandles.handles[--spareHandles.count];
    DataBlock* block = value->block;
    block->type = type;
    block->elementSize = ElementSizeOf(type);
    block->isString = 0;
    block->storage.floatValue = 0;
    block->length = 0;
    block->firstIndex = 0;
    block->frontRoom = 0;
    value->position = 0;
    value->bindingWord = 0;
    value->isLiteralText = 0;
    value->inMemberRecord = 0; // already: with the two above, one store of a word
    return value;
}

// Handle and block records from their free lists.
inline Value* AllocateValueRecord() { return TakeRecord<Value>(valueRecords, CarveValueRecord); }
inline void FreeValueRecord(Value* value) { GiveRecord(valueRecords, value, DropValueRecord); }
inline DataBlock* AllocateBlockRecord() {
    return TakeRecord<DataBlock>(blockRecords, CarveBlockRecord);
}
inline void FreeBlockRecord(DataBlock* block) { GiveRecord(blockRecords, block, DropBlockRecord); }

// The out-of-line parts: a handle with a fresh block from the pools, and
// the release of anything but a sole scalar.
Value* NewValueRecord(uint8_t type, int dimensions);
void ReleaseValueRecord(Value* value);

// A new handle with a fresh block of that type and dimension count, position
// 0 and no bindings; an array gets one zero slot at index 0.
inline Value* NewValue(uint8_t type, int dimensions) {
    if (dimensions == 0 && type != TypeStructure && spareHandles.count > 0)
        return TakeSpareHandle(type);
    return NewValueRecord(type, dimensions);
}
inline Value* NewIntValue(int32_t number) {
    Value* value =
        spareHandles.count > 0 ? TakeSpareHandle(TypeInteger) : NewValueRecord(TypeInteger, 0);
    value->block->storage.intValue = number;
    return value;
}
inline Value* NewFloatValue(double number) {
    Value* value =
        spareHandles.count > 0 ? TakeSpareHandle(TypeFloat) : NewValueRecord(TypeFloat, 0);
    value->block->storage.floatValue = number;
    return value;
}
// Drops the block reference and frees the handle. A handle that is the only
// holder of a scalar is kept as a spare here; ReleaseValueRecord keeps one
// on a one-dimensional array of numbers (a copied text), its storage freed.
inline void ReleaseValue(Value* value) {
    const DataBlock* block = value->block;
    // A scalar block is never anyone's sub-array: it has no parent links.
    if (spareHandles.count < spareHandles.limit && block->refCount == 1 && block->dimensions == 0 &&
        block->type != TypeStructure) {
        spareHandles.handles[spareHandles.count++] = value;
        return;
    }
    ReleaseValueRecord(value);
}

void RetainBlock(DataBlock* block);
void ReleaseBlock(DataBlock* block);
// The handle's block, first made a record of its own where it is a scalar
// held inside a member record: for whoever keeps the block beyond the
// handle (a second handle on the same storage).
DataBlock* ShareableBlock(Value* value);

// Names, member entries, local slots and pending call arguments count
// themselves here; the count makes the handle an Lvalue.
inline void AddBinding(Value* value) { ++value->bindingWord; }
// Whether one more binding fits the count. A value borrowed more than thirty
// thousand times at once (one variable written that often in one
// expression) does not get it: the borrower fails with 8000, as a call does.
inline bool RoomForBinding(const Value* value) { return value->Bindings() < MaxBindings; }
inline void DropBinding(Value* value) { --value->bindingWord; }

// Owns a temporary handle for the length of a scope.
class HeldValue {
public:
    explicit HeldValue(Value* value = nullptr) : value_(value) {}
    ~HeldValue() {
        if (value_)
            ReleaseValue(value_);
    }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
    Value* get() const { return value_; }
    Value* operator->() const { return value_; }
    // Gives up ownership.
    Value* Release() {
        Value* value = value_;
        value_ = nullptr;
        return value;
    }

private:
    Value* value_;
};

// Number of Value handles and blocks currently allocated, for leak checks.
long LiveValueCount();
long LiveBlockCount();
// Member entries and member lists currently allocated, for leak checks.
long LiveMemberRecordCount();

// --- Shape ----------------------------------------------------------------

// Block dimensions minus one for an element reference.
inline int DimensionsLeft(const Value* value) {
    return value->block->dimensions - (value->IsElement() ? 1 : 0);
}
inline bool IsScalar(const Value* value) { return DimensionsLeft(value) == 0; }
inline bool IsArray(const Value* value) { return DimensionsLeft(value) > 0; }
inline uint8_t TypeOf(const Value* value) { return value->block->type; }
inline bool IsNumericType(uint8_t type) { return type >= TypeByte && type <= TypeFloat; }
inline bool IsWholeType(uint8_t type) { return type == TypeByte || type == TypeInteger; }
inline bool IsNumericScalar(const Value* value) {
    return IsScalar(value) && IsNumericType(TypeOf(value));
}
inline bool IsStructureScalar(const Value* value) {
    return IsScalar(value) && TypeOf(value) == TypeStructure;
}
// A one-dimensional byte array carrying the string mark.
inline bool IsString(const Value* value) {
    return DimensionsLeft(value) == 1 && TypeOf(value) == TypeByte && value->block->isString;
}

// Defined: the type is not undefined. With a context, an undefined value
// raises 1607 naming the variable that holds it, or 1608 when no variable
// does.
bool IsDefined(const Value* value, InterpContext* cx);
// A numeric scalar equal to 0 as an integer, or an array without storage.
bool IsNull(Value* value);
// The condition test. Raises 1607/1608 for an undefined value and 1606 for a
// structure.
[[nodiscard]] bool Truth(Value* value, InterpContext* cx, bool* truth);

// --- Elements -------------------------------------------------------------

// A new handle in the source's array at source position + delta. With
// `element` it is an element reference, and a scalar source is first made an
// array (its block gains a dimension). The array grows to store the index.
Value* ElementOf(Value* source, int32_t delta, bool element);

// Reads the scalar at the handle converted to the buffer's type (byte,
// integer or float), or converts the buffer's number to the block's type and
// stores it. False when the handle is not a numeric scalar of a numeric
// block or the buffer type is not numeric; nothing is changed then.
bool ReadScalar(Value* value, void* buffer, uint8_t bufferType);
bool WriteScalar(Value* value, const void* buffer, uint8_t bufferType);
int32_t ScalarAsInteger(Value* value);
double ScalarAsFloat(Value* value);

// The same for element position + index of a one-dimensional array, growing
// it as needed.
bool ReadElement(Value* value, int32_t index, void* buffer, uint8_t bufferType);
bool WriteElement(Value* value, int32_t index, const void* buffer, uint8_t bufferType);

// Copies raw bytes into a one-dimensional array from position + start on,
// growing it, then restores the string terminator if the block is marked.
void WriteBytes(Value* value, const void* bytes, int32_t start, size_t count);

// Address of the raw storage of element position + index of a
// one-dimensional array (after resolving and growing); null for any other
// shape. Valid until the block next grows or shrinks.
void* ElementAddress(Value* value, int32_t index);

// The highest stored index relative to the position and, when asked, the
// lowest, of the resolved array.
int32_t GetSpan(Value* value, int32_t* minimum);
// Makes the resolved array store exactly minimum to maximum (relative to the
// position), dropping slots outside and adding zero slots inside. An empty
// range (maximum below minimum) leaves it without storage.
void SetSpan(Value* value, int32_t minimum, int32_t maximum);
// Frees the element storage of the resolved array: the array becomes null.
void ReleaseStorage(Value* value);

// Sets the string mark on the block and every block linked to it, making
// sure every marked byte array ends with a zero.
void MarkString(Value* value);

// --- Assignment -----------------------------------------------------------

// Gives the target type `type` with `dimensionsLeft` dimensions left. A
// defined target other than an element gets a fresh block; an element
// raises 1610; lowering the dimension of an undefined block raises 1609.
[[nodiscard]] bool Retype(Value* target, InterpContext* cx, uint8_t type, int dimensionsLeft);
// Whether Retype would succeed, without raising anything.
bool CanRetype(const Value* target, uint8_t type, int dimensionsLeft);

// Assigns with the conversion, sharing and structure-copy rules; the source
// must be defined. Raises 1609, 1610 or 1510 when the target cannot take the
// source; the target is then unchanged.
[[nodiscard]] bool Assign(Value* target, InterpContext* cx, Value* source);
// Copies the text of a string (up to its zero) into the target, which
// becomes a marked one-dimensional byte array written from its position on.
[[nodiscard]] bool AssignText(Value* target, InterpContext* cx, Value* source);
// The same with text from C.
[[nodiscard]] bool AssignString(Value* target, InterpContext* cx, const char* text, size_t length);

// Clears a structure's members; a handle that is not an element then gets a
// fresh undefined block.
void Undefine(Value* value);

// --- Comparison -----------------------------------------------------------

// Negative, zero or positive, with the literal-text, shared-storage and null
// rules of the comparison operators.
int32_t Compare(Value* a, Value* b);
// a's position minus b's in one block; 1703 for different storage.
[[nodiscard]] bool PointerDifference(InterpContext* cx, Value* a, Value* b, int32_t* difference);

// --- Members --------------------------------------------------------------

// The member list of a structure scalar; null for anything else.
MemberList* MembersOf(Value* value);
// The member's handle (name compared without letter case). When absent and
// `create` is set, a member of that type and dimension count is appended,
// bound once by its entry; otherwise null.
Value* FindMember(Value* structure, const char* name, bool create, uint8_t type, int dimensions);
// The member after `previous` (the first for null), in creation order.
Member* NextMember(Value* structure, Member* previous);
// Releases every member and empties the list.
void ClearMembers(MemberList* members);
// FindMember(undefined) on element position + index of a one-dimensional
// structure array whose slot is stored; null, with nothing done, for any
// other shape or an index outside the stored slots.
Value* StoredElementMember(Value* array, int32_t index, const char* name, bool create);

// The member of that name through the index of a long list.
Value* IndexedMember(const MemberList* members, const char* name);

// The member of that name in the list; null when there is none.
inline Value* ListedMember(const MemberList* members, const char* name) {
    if (IsIndexedList(members))
        return IndexedMember(members, name);
    // A name taken from another member (a copy, a comparison) is often the
    // very same shared text.
    for (auto* member = reinterpret_cast<Member*>(members->word); member; member = member->next) {
        if (member->name == name || SameFoldedName(member->name, name))
            return member->value;
    }
    return nullptr;
}

// The member of that name in the list; null when there is none.
Member* ListedEntry(const MemberList* members, const char* name);

// Where a member node found its member last. Members leave a list only all
// at once, and every clearing of a list moves memberGeneration on: while the
// generation is the same, the cached member is alive and is still the
// member of its name in its list. A list freed and made anew at the same
// address was cleared first. The lists of a structure array are its slots
// and move with its storage: a move moves memberGeneration on too.
struct MemberCache {
    const MemberList* list;
    Member* member;
    uint64_t generation;
};
extern uint64_t memberGeneration;

[[gnu::noinline]] Value* CachedMemberMiss(const MemberList* members, const char* name,
                                          MemberCache* cache);

// ListedMember through the cache. Another list is first searched for the
// shared name of the cached member by address alone: the structures of one
// array all have members of the same names in the same spellings.
inline Value* CachedMember(const MemberList* members, const char* name, MemberCache* cache) {
    if (cache->generation == memberGeneration && cache->member) {
        if (cache->list == members)
            return cache->member->value;
        if (!IsIndexedList(members)) {
            const char* shared = cache->member->name;
            for (auto* member = reinterpret_cast<Member*>(members->word); member;
                 member = member->next) {
                if (member->name == shared) {
                    cache->list = members;
                    cache->member = member;
                    return member->value;
                }
            }
        }
    }
    return CachedMemberMiss(members, name, cache);
}

// The member list of the stored element position + index of a
// one-dimensional structure array, for a handle that is no element
// reference; null for any other shape or an index outside the stored slots.
inline MemberList* StoredElementMembers(const Value* array, int32_t index) {
    const DataBlock* block = array->block;
    if (block->type != TypeStructure || block->dimensions != 1)
        return nullptr;
    int64_t offset = StoredSlotOffset(block, array->position, index);
    if (offset < 0)
        return nullptr;
    return static_cast<MemberList*>(block->storage.elements) + offset;
}

// --- Literals -------------------------------------------------------------

// Parses a number, a quoted literal or a {list} at `text`. When a literal is
// found (and, with `wholeText`, nothing else follows it) the target is
// assigned from it and `*end` points after it; returns whether a value was
// assigned. Finding no literal is not an error.
bool ParseLiteral(Value* target, InterpContext* cx, const char* text, bool wholeText,
                  const char** end);
