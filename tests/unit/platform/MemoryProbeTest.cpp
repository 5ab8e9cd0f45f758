// Probing process memory: readable and writable ranges, read-only data, the
// null page, ranges that run off the end of the address space, and copies
// that refuse instead of faulting.
#include "platform/MemoryProbe.h"
#include "platform/LowMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Not zero, so that it is placed with the other read-only data.
const unsigned char ReadOnlyBytes[64] = {1, 2, 3, 4, 5, 6, 7, 8};

uintptr_t AddressOf(const void* at) { return reinterpret_cast<uintptr_t>(at); }

TEST(MemoryProbeTest, TellsReadableAndWritableRanges) {
    unsigned char stack[32] = {};
    void* heap = AllocateLowMemory(100);
    struct {
        uintptr_t address;
        size_t count;
        bool readable;
        bool writable;
    } cases[] = {
        {AddressOf(stack), sizeof stack, true, true},
        {AddressOf(heap), 100, true, true},
        {AddressOf(ReadOnlyBytes), sizeof ReadOnlyBytes, true, false},
        {0, 1, false, false},
        {8, 4, false, false},
        {0, 0, true, true}, // nothing to touch
        {UINTPTR_MAX - 1, 4, false, false},
        {AddressOf(stack), SIZE_MAX / 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsReadableMemory(c.address, c.count), c.readable);
        EXPECT_EQ(IsWritableMemory(c.address, c.count), c.writable);
    }
    FreeLowMemory(heap);
}

TEST(MemoryProbeTest, CopiesOnlyWhatItMayTouch) {
    unsigned char buffer[8] = {};
    ASSERT_TRUE(ReadMemory(AddressOf(ReadOnlyBytes), buffer, 4));
    EXPECT_EQ(std::memcmp(buffer, ReadOnlyBytes, 4), 0);
    EXPECT_FALSE(ReadMemory(8, buffer, 1));

    const unsigned char bytes[4] = {9, 9, 9, 9};
    EXPECT_FALSE(WriteMemory(AddressOf(ReadOnlyBytes), bytes, 4));
    EXPECT_EQ(ReadOnlyBytes[0], 1);
    EXPECT_FALSE(WriteMemory(16, bytes, 4));

    auto* target = static_cast<unsigned char*>(AllocateLowMemory(4));
    std::memset(target, 0, 4);
    ASSERT_TRUE(WriteMemory(AddressOf(target), bytes, 4));
    EXPECT_EQ(target[3], 9);
    FreeLowMemory(target);
}

} // namespace
