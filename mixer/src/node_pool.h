#pragma once
// The fixed pool of play nodes; free nodes are used last-in first-out.

#include "session_record.h"

namespace sonomerge {

constexpr int NodePoolSize = 100;

PlayNode* TakeNode();  // null when the pool is empty
void ReturnNode(PlayNode* node);
void ResetNodePool();
// Returns every node of a list linked through next.
void ReturnNodeList(PlayNode* first);

}  // namespace sonomerge
