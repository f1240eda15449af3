#pragma once
// The play nodes and their fixed pool of 100; free nodes are used last-in first-out.

#include <cstdint>

#include "gain.h"
#include "sonomerge/types.h"

namespace sonomerge {

// Names a play to whoever queued it; it comes back with the play's finished notice. 0: none.
using PlayToken = uint64_t;

struct PlayNode {
    PlayNode* next = nullptr;
    MixPlayParams params;
    MixWave* wave = nullptr;
    int32_t length = 0;
    int32_t startPosition = 0;
    int32_t endPosition = 0;
    const uint8_t* data = nullptr;
    PlayToken token = 0;
    bool notBeforeHeard = false;  // an immediate play never starts before the position heard
    PlayVoice voice;              // as the facade set it; gain is what its samples are multiplied by
    StereoGain gain;
};

constexpr int NodePoolSize = 100;

class NodePool {
public:
    NodePool() { Reset(); }
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    PlayNode* Take();  // null when the pool is empty
    void Return(PlayNode* node);
    // Returns every node of a list linked through next.
    void ReturnList(PlayNode* first);
    void Reset();

private:
    PlayNode nodes_[NodePoolSize];
    PlayNode* free_ = nullptr;
};

}  // namespace sonomerge
