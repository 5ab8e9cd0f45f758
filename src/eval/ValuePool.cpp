// Free-list pools for Value handles and DataBlock records, with the live
// counts that leak tests read.
#include "eval/ValueBlocks.h"

#include "eval/ElementStorage.h"
#include "eval/Memory.h"

#include <new>
#include <vector>

namespace {

// Where a pool's memory comes from. A block record holds a scalar inline,
// and scripts take its address with pointer(), so block records live with
// the element storage, below 4 GiB.
struct HeapMemory {
    static void* Allocate(size_t bytes) { return AllocateOrDie(bytes); }
    static void Free(void* block) { FreeMemory(block); }
};

struct ScriptMemory {
    static void* Allocate(size_t bytes) { return AllocateElements(bytes); }
    static void Free(void* block) { FreeElements(block); }
};

// Records are carved out of slabs and recycled through a free list. Under
// AddressSanitizer every record is an allocation of its own, so that a use
// after release is caught instead of hidden by reuse.
template <class Record, class Memory>
class RecordPool {
public:
    ~RecordPool() {
        for (Slot* slab : slabs_)
            Memory::Free(slab);
    }

    Record* Allocate() {
        ++live_;
#ifdef ORVAN_RECORDS_ON_HEAP
        return new (Memory::Allocate(sizeof(Record))) Record{};
#else
        Slot* slot = freeList_;
        if (slot) {
            freeList_ = slot->next;
        } else {
            if (nextInSlab_ == SlabSize) {
                slabs_.push_back(static_cast<Slot*>(Memory::Allocate(sizeof(Slot) * SlabSize)));
                nextInSlab_ = 0;
            }
            slot = &slabs_.back()[nextInSlab_++];
        }
        return new (slot->bytes) Record{};
#endif
    }

    void Free(Record* record) {
        --live_;
#ifdef ORVAN_RECORDS_ON_HEAP
        record->~Record();
        Memory::Free(record);
#else
        Slot* slot = reinterpret_cast<Slot*>(record);
        slot->next = freeList_;
        freeList_ = slot;
#endif
    }

    long Live() const { return live_; }

private:
    union Slot {
        Slot* next;
        alignas(Record) unsigned char bytes[sizeof(Record)];
    };
    static constexpr size_t SlabSize = 1024;
    std::vector<Slot*> slabs_;
    size_t nextInSlab_ = SlabSize;
    Slot* freeList_ = nullptr;
    long live_ = 0;
};

RecordPool<Value, HeapMemory>& ValuePool() {
    static RecordPool<Value, HeapMemory> pool;
    return pool;
}

RecordPool<DataBlock, ScriptMemory>& BlockPool() {
    static RecordPool<DataBlock, ScriptMemory> pool;
    return pool;
}

} // namespace

Value* AllocateValueRecord() { return ValuePool().Allocate(); }
void FreeValueRecord(Value* value) { ValuePool().Free(value); }
DataBlock* AllocateBlockRecord() { return BlockPool().Allocate(); }
void FreeBlockRecord(DataBlock* block) { BlockPool().Free(block); }

long LiveValueCount() { return ValuePool().Live() - SpareNumberCount(); }
long LiveBlockCount() { return BlockPool().Live() - SpareNumberCount(); }
