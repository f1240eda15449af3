/*
 * Checks a fixed pool of play nodes: how many it holds, the order in which they come out and go
 * back, and that a handle finds its node only during the use it was made for.
 */
#include "node_pool.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace sonomerge;

TEST(NodePool, HoldsAHundredNodesThenNone) {
    NodePool pool;
    std::set<PlayNode*> taken;
    for (int i = 0; i < NodePoolSize; ++i) {
        PlayNode* node = pool.Take();
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->next, nullptr);
        taken.insert(node);
    }
    // The set drops repeats, so a full count shows that no node was handed out twice.
    EXPECT_EQ(taken.size(), size_t(NodePoolSize));
    EXPECT_EQ(pool.Take(), nullptr);
}

TEST(NodePool, GivesNodesInArrayOrderAndTakesThemBackLastInFirstOut) {
    NodePool pool;
    PlayNode* first = pool.Take();
    PlayNode* second = pool.Take();
    EXPECT_EQ(second, first + 1);
    pool.Return(first);
    pool.Return(second);
    pool.Return(nullptr);  // ignored
    // The last node returned comes out first; the untouched third node follows only after both.
    EXPECT_EQ(pool.Take(), second);
    EXPECT_EQ(pool.Take(), first);
    EXPECT_EQ(pool.Take(), first + 2);
}

TEST(NodePool, ResetRecoversEveryNode) {
    NodePool pool;
    // The pointers are dropped here, so Reset has to recover nodes that were never returned.
    while (pool.Take()) {}
    pool.Reset();
    int count = 0;
    while (pool.Take()) ++count;
    EXPECT_EQ(count, NodePoolSize);
}

TEST(NodePool, AHandleFindsItsNodeOnlyUntilTheNodeGoesBack) {
    NodePool pool;
    PlayNode* node = pool.Take();
    const PlayHandle handle = pool.HandleOf(*node);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(pool.Find(handle), node);
    pool.Return(node);
    EXPECT_EQ(pool.Find(handle), nullptr);
    ASSERT_EQ(pool.Take(), node);  // the same node for a later play
    // The node is in use again, so the old handle must fail by its own value, not because the node
    // is free.
    EXPECT_EQ(pool.Find(handle), nullptr);
    EXPECT_EQ(pool.Find(pool.HandleOf(*node)), node);
    EXPECT_NE(pool.HandleOf(*node), handle);
}

TEST(NodePool, NoHandleFindsAFreeNodeOrOneOutsideThePool) {
    NodePool pool;
    PlayNode* node = pool.Take();
    const PlayHandle handle = pool.HandleOf(*node);
    pool.Return(node);
    pool.Reset();  // every node free again: handles given out before stay stale
    for (const PlayHandle stale : {PlayHandle(0), handle, handle + 1, handle | 0xFF, handle + (PlayHandle(1) << 8)})
        EXPECT_EQ(pool.Find(stale), nullptr) << stale;
}

}  // namespace
