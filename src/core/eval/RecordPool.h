// The free lists of handle and block records. Taking a record from a list
// and giving one back are inline, as nearly every operator makes and drops a
// handle; carving records out of slabs is in ValuePool.cpp.
#pragma once

#include <new>

struct Value;
struct DataBlock;
struct Member;
struct MemberList;

struct FreeRecord {
    FreeRecord* next;
};

struct RecordList {
    FreeRecord* head;
    long live;
    // False where records must not be recycled (under AddressSanitizer each
    // record is an allocation of its own, so that a use after release is
    // caught instead of hidden by reuse).
    bool recycles;
};

extern RecordList valueRecords;
extern RecordList blockRecords;
extern RecordList memberRecords;
extern RecordList listRecords;

// The ways past an empty or non-recycling list.
void* CarveValueRecord();
void* CarveBlockRecord();
void* CarveMemberRecord();
void* CarveListRecord();
void DropValueRecord(Value* value);
void DropBlockRecord(DataBlock* block);
void DropMemberRecord(Member* member);
void DropListRecord(MemberList* members);

// A zeroed record, counted live.
template <class Record> inline Record* TakeRecord(RecordList& list, void* (*carve)()) {
    ++list.live;
    void* memory;
    if (FreeRecord* record = list.head) {
        list.head = record->next;
        memory = record;
    } else {
        memory = carve();
    }
    return new (memory) Record{};
}

template <class Record>
inline void GiveRecord(RecordList& list, Record* record, void (*drop)(Record*)) {
    --list.live;
    if (!list.recycles) {
        drop(record);
        return;
    }
    auto* free = reinterpret_cast<FreeRecord*>(record);
    free->next = list.head;
    list.head = free;
}
