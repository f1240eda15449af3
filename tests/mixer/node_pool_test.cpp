#include "node_pool.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace sonomerge;

TEST(NodePool, HoldsAHundredNodesThenNone) {
    ResetNodePool();
    std::set<PlayNode*> taken;
    for (int i = 0; i < NodePoolSize; ++i) {
        PlayNode* node = TakeNode();
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->next, nullptr);
        taken.insert(node);
    }
    EXPECT_EQ(taken.size(), size_t(NodePoolSize));
    EXPECT_EQ(TakeNode(), nullptr);
}

TEST(NodePool, GivesNodesInArrayOrderAndTakesThemBackLastInFirstOut) {
    ResetNodePool();
    PlayNode* first = TakeNode();
    PlayNode* second = TakeNode();
    EXPECT_EQ(second, first + 1);
    ReturnNode(first);
    ReturnNode(second);
    ReturnNode(nullptr);  // ignored
    EXPECT_EQ(TakeNode(), second);
    EXPECT_EQ(TakeNode(), first);
    EXPECT_EQ(TakeNode(), first + 2);
}

TEST(NodePool, ResetRecoversEveryNode) {
    ResetNodePool();
    while (TakeNode()) {}
    ResetNodePool();
    int count = 0;
    while (TakeNode()) ++count;
    EXPECT_EQ(count, NodePoolSize);
}

}  // namespace
