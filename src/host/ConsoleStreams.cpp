/*
 * Tracks two separate facts about streams: a growing list of those that stand for the console, and
 * a fixed slot with the last opened name of each standard stream. RegisterStreamName updates both,
 * while ForgetStream touches only the list, so a closed standard stream keeps its name.
 */
#include "host/ConsoleStreams.h"

#include "base/Memory.h"
#include "base/Text.h"

bool IsConsoleName(const char* name) {
    return name && (EqualFolded(name, "CON") || EqualFolded(name, "CON:"));
}

ConsoleStreams::ConsoleStreams()
    : slots_{{stdin, CopyText("CON")}, {stdout, CopyText("CON")}, {stderr, CopyText("CON")}},
      list_(nullptr), count_(0), capacity_(0) {
    for (const Slot& slot : slots_)
        Append(slot.stream);
}

ConsoleStreams::~ConsoleStreams() {
    for (Slot& slot : slots_)
        FreeMemory(slot.name);
    FreeMemory(list_);
}

// Does not look for duplicates; RegisterStreamName calls ForgetStream first to keep each stream
// listed once. The capacity goes 0, 8, 16 and on by doubling.
void ConsoleStreams::Append(FILE* stream) {
    if (count_ == capacity_) {
        capacity_ = capacity_ ? capacity_ * 2 : 8;
        list_ = static_cast<FILE**>(ReallocateOrDie(list_, capacity_ * sizeof *list_));
    }
    list_[count_++] = stream;
}

void ConsoleStreams::RegisterStreamName(FILE* stream, const char* name) {
    ForgetStream(stream);
    if (IsConsoleName(name))
        Append(stream);
    for (Slot& slot : slots_) {
        if (slot.stream == stream) {
            // Copy before freeing: the new name may be the slot's own text.
            char* copy = CopyText(name);
            FreeMemory(slot.name);
            slot.name = copy;
        }
    }
}

void ConsoleStreams::ForgetStream(FILE* stream) {
    for (size_t i = 0; i < count_; ++i) {
        if (list_[i] == stream) {
            // The others keep their order.
            for (size_t j = i + 1; j < count_; ++j)
                list_[j - 1] = list_[j];
            --count_;
            return;
        }
    }
}

bool ConsoleStreams::IsConsoleStream(FILE* stream) const {
    for (size_t i = 0; i < count_; ++i) {
        if (list_[i] == stream)
            return true;
    }
    return false;
}

// The text belongs to the slot and is freed when the stream is registered again, so callers must
// not keep the pointer.
const char* ConsoleStreams::StandardStreamName(FILE* stream) const {
    for (const Slot& slot : slots_) {
        if (slot.stream == stream)
            return slot.name;
    }
    return nullptr;
}
