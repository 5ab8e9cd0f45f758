// Element storage: small requests share slabs of chunks, larger ones are
// blocks of their own; growing and shrinking across that line keeps the
// bytes, and every kind is freed by the same call.
#include "support/CaseNames.h"

#include "core/eval/ElementStorage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct ResizeCase {
    const char* name;
    size_t from; // 0: no storage yet
    size_t to;
};

class ElementResizeTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ElementResizeTest, KeepsTheBytesBothHave) {
    const ResizeCase& c = GetParam();
    auto* storage = static_cast<unsigned char*>(c.from ? AllocateElements(c.from) : nullptr);
    for (size_t i = 0; i < c.from; ++i)
        storage[i] = static_cast<unsigned char>(i + 1);
    auto* resized = static_cast<unsigned char*>(ReallocateElements(storage, c.from, c.to));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(resized) % alignof(double), 0u);
    for (size_t i = 0; i < c.from && i < c.to; ++i)
        ASSERT_EQ(resized[i], static_cast<unsigned char>(i + 1)) << i;
    std::memset(resized, 0xAB, c.to); // all of it is writable
    FreeElements(resized);
}

const ResizeCase ResizeCases[] = {
    {"new_small", 0, 9},
    {"new_large", 0, 100},
    {"small_within_a_chunk", 1, 16},
    {"small_to_large", 9, 17},
    {"small_to_much_larger", 16, 5000},
    {"large_to_small", 100, 9},
    {"large_to_larger", 17, 4096},
};

INSTANTIATE_TEST_SUITE_P(Cases, ElementResizeTest, ::testing::ValuesIn(ResizeCases),
                         NamedBy<&ResizeCase::name>());

TEST(ElementStorageTest, SmallStorageAcrossManySlabsIsDistinctAndReused) {
    // More chunks than one slab holds, each written whole and checked after
    // all are made; freed ones come back for the next requests.
    std::vector<unsigned char*> small;
    for (int i = 0; i < 150000; ++i) {
        auto* storage = static_cast<unsigned char*>(AllocateElements(1 + i % 16));
        std::memset(storage, i & 0xFF, 1 + i % 16);
        small.push_back(storage);
    }
    std::set<unsigned char*> distinct(small.begin(), small.end());
    EXPECT_EQ(distinct.size(), small.size());
    for (int i = 0; i < 150000; ++i) {
        for (int k = 0; k < 1 + i % 16; ++k)
            ASSERT_EQ(small[i][k], i & 0xFF) << i;
    }
    void* large = AllocateElements(64);
    for (size_t i = 0; i < small.size(); i += 2)
        FreeElements(small[i]);
    FreeElements(large);
    for (size_t i = 0; i < small.size(); i += 2)
        small[i] = static_cast<unsigned char*>(AllocateElements(8));
    for (unsigned char* storage : small)
        FreeElements(storage);
}

} // namespace
