#include "platform/StackBounds.h"

#include <gtest/gtest.h>

namespace {

// Each level keeps a buffer alive so that the frames really take stack.
size_t RemainingAtDepth(int depth) {
    volatile char buffer[512];
    buffer[0] = static_cast<char>(depth);
    if (depth == 0)
        return RemainingStack() + buffer[0];
    return RemainingAtDepth(depth - 1) + buffer[0];
}

TEST(StackBoundsTest, MeasuresTheStackThatIsLeft) {
    size_t here = RemainingStack();
    EXPECT_GT(here, 64u * 1024);
    size_t deeper = RemainingAtDepth(100);
    EXPECT_LT(deeper, here);
    EXPECT_GT(here - deeper, 100u * 256);
}

} // namespace
