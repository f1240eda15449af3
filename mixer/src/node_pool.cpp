/*
 * Hands out play nodes from a fixed vector by way of a free list linked through next, and makes
 * and resolves the handles that name them. Each return moves the node's generation on, so handles
 * made before it stop matching.
 */
#include "node_pool.h"

namespace sonomerge {
namespace {

constexpr int IndexBits = 12;
static_assert(NodePoolSizeMax <= 1 << IndexBits);

// 0 is no generation, so that no handle is 0.
void NextGeneration(PlayNode& node) {
    if (++node.generation == 0) node.generation = 1;
}

}  // namespace

PlayNode* NodePool::Take() {
    PlayNode* node = free_;
    if (!node) return nullptr;
    free_ = node->next;
    node->next = nullptr;
    return node;
}

void NodePool::Return(PlayNode* node) {
    if (!node) return;
    node->announce = false;
    NextGeneration(*node);
    node->next = free_;
    free_ = node;
}

void NodePool::Reset() {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        nodes_[i].next = i + 1 < nodes_.size() ? &nodes_[i + 1] : nullptr;
        NextGeneration(nodes_[i]);
    }
    free_ = &nodes_[0];
}

void NodePool::ReturnList(PlayNode* first) {
    while (first) {
        PlayNode* next = first->next;
        Return(first);
        first = next;
    }
}

int NodePool::FreeCount() const {
    int count = 0;
    for (const PlayNode* node = free_; node; node = node->next) ++count;
    return count;
}

PlayHandle NodePool::HandleOf(const PlayNode& node) const {
    // The generation sits above the low 12 bits, which hold the index: generation 3 at index 5
    // gives 3 * 4096 + 5 = 12293.
    return PlayHandle(node.generation) << IndexBits | PlayHandle(&node - nodes_.data());
}

int NodePool::IndexOf(PlayHandle handle) const {
    const PlayHandle index = handle & ((1u << IndexBits) - 1);
    // The low bits can name up to 4095, past the end of a smaller pool, so the index is checked
    // before the node is read.
    if (index >= nodes_.size()) return -1;
    return handle >> IndexBits == nodes_[index].generation ? int(index) : -1;
}

}  // namespace sonomerge
