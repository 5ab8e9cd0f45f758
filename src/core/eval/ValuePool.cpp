// Free-list pools for Value handles and DataBlock records, with the live
// counts that leak tests read.
#include "core/eval/ValueBlocks.h"

#include "base/Memory.h"
#include "core/eval/ElementStorage.h"

#include <new>
#include <vector>

namespace {

// Where a pool's memory comes from. A block record holds a scalar inline,
// and so does a member record, and scripts take its address with pointer(),
// so block and member records live with the element storage, below 4 GiB.
struct HeapMemory {
    static void* Allocate(size_t bytes) { return AllocateOrDie(bytes); }
    static void Free(void* block) { FreeMemory(block); }
};

struct ScriptMemory {
    static void* Allocate(size_t bytes) { return AllocateElements(bytes); }
    static void Free(void* block) { FreeElements(block); }
};

// Records are carved out of slabs; the free lists (RecordPool.h) recycle
// them.
template <class Record, class Memory> class Slabs {
public:
    ~Slabs() {
        for (Slot* slab : slabs_)
            Memory::Free(slab);
    }

    void* Carve() {
        if (nextInSlab_ == SlabSize) {
            slabs_.push_back(static_cast<Slot*>(Memory::Allocate(sizeof(Slot) * SlabSize)));
            nextInSlab_ = 0;
        }
        return slabs_.back()[nextInSlab_++].bytes;
    }

private:
    union Slot {
        FreeRecord free;
        alignas(Record) unsigned char bytes[sizeof(Record)];
    };
    // Just under a power of two: with the low-memory allocator's header a
    // slab is one whole block of a size class.
    static constexpr size_t SlabBytes = (size_t(1) << 16) - 16;
    static constexpr size_t SlabSize = SlabBytes / sizeof(Slot);
    std::vector<Slot*> slabs_;
    size_t nextInSlab_ = SlabSize;
};

Slabs<Value, HeapMemory>& ValueSlabs() {
    static Slabs<Value, HeapMemory> slabs;
    return slabs;
}

Slabs<DataBlock, ScriptMemory>& BlockSlabs() {
    static Slabs<DataBlock, ScriptMemory> slabs;
    return slabs;
}

Slabs<Member, ScriptMemory>& MemberSlabs() {
    static Slabs<Member, ScriptMemory> slabs;
    return slabs;
}

Slabs<MemberList, HeapMemory>& ListSlabs() {
    static Slabs<MemberList, HeapMemory> slabs;
    return slabs;
}

#ifdef ORVAN_RECORDS_ON_HEAP
constexpr bool Recycles = false;
#else
constexpr bool Recycles = true;
#endif

} // namespace

RecordList valueRecords{nullptr, 0, Recycles};
RecordList blockRecords{nullptr, 0, Recycles};
RecordList memberRecords{nullptr, 0, Recycles};
RecordList listRecords{nullptr, 0, Recycles};

void* CarveValueRecord() {
    if (!Recycles)
        return HeapMemory::Allocate(sizeof(Value));
    return ValueSlabs().Carve();
}

void* CarveBlockRecord() {
    if (!Recycles)
        return ScriptMemory::Allocate(sizeof(DataBlock));
    return BlockSlabs().Carve();
}

void* CarveMemberRecord() {
    if (!Recycles)
        return ScriptMemory::Allocate(sizeof(Member));
    return MemberSlabs().Carve();
}

void* CarveListRecord() {
    if (!Recycles)
        return HeapMemory::Allocate(sizeof(MemberList));
    return ListSlabs().Carve();
}

void DropValueRecord(Value* value) { HeapMemory::Free(value); }
void DropBlockRecord(DataBlock* block) { ScriptMemory::Free(block); }
void DropMemberRecord(Member* member) { ScriptMemory::Free(member); }
void DropListRecord(MemberList* members) { HeapMemory::Free(members); }

long LiveValueCount() { return valueRecords.live - SpareNumberCount(); }
long LiveBlockCount() { return blockRecords.live - SpareNumberCount(); }
long LiveMemberRecordCount() { return memberRecords.live + listRecords.live; }
