// Token nodes in long lists: links, partners and the live count hold across
// the steps in which the pool takes more memory, and freed nodes come back
// before new ones are carved.
#include "core/frontend/TokenNode.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct ListCase {
    const char* name;
    long length;
};

// 64-bit builds grow the pool a megabyte of nodes at a time (32-bit builds
// by slabs of 4096 nodes); lists shorter, just over and several times that
// long.
const ListCase ListCases[] = {
    {"one node", 1},
    {"two nodes", 2},
    {"one step", long((size_t(1) << 20) / sizeof(TokenNode))},
    {"one step and one", long((size_t(1) << 20) / sizeof(TokenNode)) + 1},
    {"three steps and a half", long((size_t(7) << 19) / sizeof(TokenNode))},
};

class TokenListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(TokenListTest, LinksHoldAcrossGrowth) {
    long length = GetParam().length;
    long live = LiveTokenCount();
    std::vector<TokenNode*> nodes;
    TokenNode* last = nullptr;
    for (long i = 0; i < length; ++i) {
        last = NewTokenAfter(last);
        last->code = TOK_LOCAL;
        last->operand.slot = int32_t(i);
        nodes.push_back(last);
    }
    EXPECT_EQ(LiveTokenCount(), live + length);
    TokenNode* first = nodes.front();
    first->partner = last;
    last->partner = first;
    EXPECT_FALSE(first->prev);
    EXPECT_EQ(last->next, nullptr);
    EXPECT_EQ(first->partner->partner, first);

    long i = 0;
    for (TokenNode* node = first; node; node = node->next, ++i) {
        ASSERT_EQ(node, nodes[size_t(i)]);
        ASSERT_EQ(node->operand.slot, i);
#ifdef ORVAN_TOKEN_REGION
        ASSERT_LT(reinterpret_cast<uintptr_t>(node), uintptr_t(1) << 32);
#endif
    }
    EXPECT_EQ(i, length);
    for (TokenNode* node = last; node; node = node->prev)
        --i;
    EXPECT_EQ(i, 0);

    // A node taken out of the middle joins its neighbours and is the next
    // one handed out.
    if (length > 2) {
        TokenNode* middle = nodes[size_t(length / 2)];
        TokenNode* before = middle->prev;
        DeleteToken(middle);
        EXPECT_EQ(before->next, nodes[size_t(length / 2 + 1)]);
        EXPECT_EQ(nodes[size_t(length / 2 + 1)]->prev, before);
        EXPECT_EQ(NewTokenAfter(before), middle);
    }
    DeleteTokenList(last);
    EXPECT_EQ(LiveTokenCount(), live);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenListTest, ::testing::ValuesIn(ListCases),
                         NamedBy<&ListCase::name>());

} // namespace
