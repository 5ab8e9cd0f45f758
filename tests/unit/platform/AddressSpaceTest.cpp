// Address space reserved at a chosen place: it starts exactly there, a range
// already taken (in whole or in part) is refused, and committed ranges (the
// first and the last 64 KiB of a reservation included) hold zeros and keep
// what is written up to their last byte.
#include "platform/AddressSpace.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t Unit = 64 << 10;

struct ReserveCase {
    const char* name;
    uint64_t at;
    size_t bytes;
    size_t commitAt; // offset of the committed range in the reservation
    size_t commitBytes;
};

// Far above anything the process maps by itself; 32-bit builds keep plain
// pointers and reserve nothing.
const ReserveCase ReserveCases[] = {
    {"first unit", uint64_t(0x2100) << 32, Unit, 0, Unit},
    {"second megabyte", uint64_t(0x2101) << 32, 4 << 20, 1 << 20, 1 << 20},
    {"last unit", uint64_t(0x2102) << 32, 16 << 20, (16 << 20) - Unit, Unit},
    {"whole reservation", uint64_t(0x2103) << 32, 2 << 20, 0, 2 << 20},
};

class ReserveTest : public ::testing::TestWithParam<ReserveCase> {};

TEST_P(ReserveTest, StartsThereAndCommittedRangesHoldTheirBytes) {
    if (sizeof(void*) == 4)
        GTEST_SKIP() << "32-bit builds reserve nothing";
    const ReserveCase& c = GetParam();
    uintptr_t at = static_cast<uintptr_t>(c.at);
    char* start = static_cast<char*>(ReserveAddressSpaceAt(at, c.bytes));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(start), at);
    EXPECT_EQ(ReserveAddressSpaceAt(at, c.bytes), nullptr);
    EXPECT_EQ(ReserveAddressSpaceAt(at + c.bytes - Unit, 2 * Unit), nullptr);

    char* range = start + c.commitAt;
    ASSERT_TRUE(CommitAddressSpace(range, c.commitBytes));
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[c.commitBytes - 1], 0);
    std::memset(range, 0x5A, c.commitBytes);
    EXPECT_EQ(range[c.commitBytes - 1], 0x5A);
    // Committing a range again keeps its contents.
    ASSERT_TRUE(CommitAddressSpace(range, c.commitBytes));
    EXPECT_EQ(range[0], 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReserveTest, ::testing::ValuesIn(ReserveCases),
                         NamedBy<&ReserveCase::name>());

} // namespace
