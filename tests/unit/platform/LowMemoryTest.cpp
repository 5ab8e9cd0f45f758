// The allocator behind script-visible storage: addresses a 32-bit integer
// can hold, contents kept across growth and shrinking, reuse of freed
// blocks of every size class, and the live count.
#include "platform/LowMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

bool Fits(const void* block, size_t bytes) {
    return reinterpret_cast<uintptr_t>(block) + bytes <= uintptr_t(UINT32_MAX);
}

TEST(LowMemoryTest, BlocksOfEverySizeAreAlignedAndLow) {
    long live = LiveLowMemoryBlocks();
    std::vector<void*> blocks;
    for (size_t bytes : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(1000),
                         size_t(65536), size_t(1) << 20, (size_t(3) << 20) + 5}) {
        void* block = AllocateLowMemory(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(double), 0u) << bytes;
        if (LowMemoryIsExact()) {
            EXPECT_TRUE(Fits(block, bytes)) << bytes;
        }
        std::memset(block, 0xAB, bytes);
        blocks.push_back(block);
    }
    EXPECT_EQ(LiveLowMemoryBlocks(), live + long(blocks.size()));
    for (void* block : blocks)
        FreeLowMemory(block);
    EXPECT_EQ(LiveLowMemoryBlocks(), live);
    FreeLowMemory(nullptr);
    EXPECT_EQ(LiveLowMemoryBlocks(), live);
}

TEST(LowMemoryTest, GrowingAndShrinkingKeepTheContents) {
    auto* block = static_cast<unsigned char*>(ReallocateLowMemory(nullptr, 3));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 3);
    // One byte at a time across several size classes, as an array grows.
    for (size_t bytes = 4; bytes <= 5000; ++bytes) {
        block = static_cast<unsigned char*>(ReallocateLowMemory(block, bytes));
        ASSERT_NE(block, nullptr);
        block[bytes - 1] = static_cast<unsigned char>(bytes);
    }
    EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
    EXPECT_EQ(block[4999], static_cast<unsigned char>(5000));
    EXPECT_EQ(block[100], static_cast<unsigned char>(101));
    block = static_cast<unsigned char*>(ReallocateLowMemory(block, 2));
    EXPECT_EQ(std::memcmp(block, "ab", 2), 0);
    block = static_cast<unsigned char*>(ReallocateLowMemory(block, 3u << 20));
    EXPECT_EQ(std::memcmp(block, "ab", 2), 0);
    block[(3u << 20) - 1] = 7;
    FreeLowMemory(block);
}

TEST(LowMemoryTest, FreedBlocksAreUsedAgain) {
    // Many rounds of the same sizes must come back to the same few blocks;
    // a sanitizer's quarantine delays the reuse by at most a thousand frees.
    long live = LiveLowMemoryBlocks();
    std::set<void*> seen;
    for (int round = 0; round < 4000; ++round) {
        void* small = AllocateLowMemory(40);
        void* large = AllocateLowMemory(300000);
        ASSERT_NE(small, nullptr);
        ASSERT_NE(large, nullptr);
        seen.insert(small);
        seen.insert(large);
        FreeLowMemory(large);
        FreeLowMemory(small);
    }
    EXPECT_LT(seen.size(), 2100u);
    EXPECT_EQ(LiveLowMemoryBlocks(), live);
}

} // namespace
