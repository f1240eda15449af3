#include "node_pool.h"

namespace sonomerge {
namespace {

PlayNode nodePool[NodePoolSize];
PlayNode* freeNodes = nullptr;

}  // namespace

PlayNode* TakeNode() {
    PlayNode* node = freeNodes;
    if (!node) return nullptr;
    freeNodes = node->next;
    node->next = nullptr;
    return node;
}

void ReturnNode(PlayNode* node) {
    if (!node) return;
    node->next = freeNodes;
    freeNodes = node;
}

void ResetNodePool() {
    for (int i = 0; i < NodePoolSize; ++i) nodePool[i].next = i + 1 < NodePoolSize ? &nodePool[i + 1] : nullptr;
    freeNodes = &nodePool[0];
}

void ReturnNodeList(PlayNode* first) {
    while (first) {
        PlayNode* next = first->next;
        ReturnNode(first);
        first = next;
    }
}

}  // namespace sonomerge
