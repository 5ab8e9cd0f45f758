#include "base/Fatal.h"
#include "base/Memory.h"
#include "support/CapturingHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// Running out of memory ends the process with 255 after showing 0003; no
// context is destroyed on the way out.
TEST(FatalErrorDeathTest, OutOfMemoryEndsTheProcessWith255) {
    EXPECT_EXIT(
        {
            CapturingHost host;
            FatalError(ErrorNumber::OutOfMemory);
        },
        ::testing::ExitedWithCode(255), "");
}

TEST(FatalErrorDeathTest, FailedOperatorNewReportsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's operator new reports the failure itself";
#endif
    EXPECT_EXIT(
        {
            InstallOutOfMemoryHandler();
            // Larger than any address space: the new-handler runs.
            volatile size_t huge = static_cast<size_t>(-1) / 2;
            char* block = new char[huge];
            block[0] = 1;
        },
        ::testing::ExitedWithCode(255), "0003: Insufficient Memory to continue operation.");
}

} // namespace
