#include "node_pool.h"

namespace sonomerge {

PlayNode* NodePool::Take() {
    PlayNode* node = free_;
    if (!node) return nullptr;
    free_ = node->next;
    node->next = nullptr;
    return node;
}

void NodePool::Return(PlayNode* node) {
    if (!node) return;
    node->token = 0;
    node->next = free_;
    free_ = node;
}

void NodePool::Reset() {
    for (int i = 0; i < NodePoolSize; ++i) nodes_[i].next = i + 1 < NodePoolSize ? &nodes_[i + 1] : nullptr;
    free_ = &nodes_[0];
}

void NodePool::ReturnList(PlayNode* first) {
    while (first) {
        PlayNode* next = first->next;
        Return(first);
        first = next;
    }
}

}  // namespace sonomerge
