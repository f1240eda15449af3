#pragma once
// The play nodes and their pool, of a size fixed when it is made (100 for the classic entries);
// free nodes are used last-in first-out.

#include <cstdint>
#include <vector>

#include "gain.h"
#include "play_request.h"

namespace sonomerge {

// Names a play in constant time: its node's index and the node's generation, which moves on
// each time the node goes back to the pool, so that a handle kept after its play has ended
// never finds a later play on the same node. 0 names none.
using PlayHandle = uint64_t;

struct PlayNode {
    PlayNode* next = nullptr;
    MixWave* wave = nullptr;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t startPosition = 0;
    int32_t endPosition = 0;
    int32_t channel = 0;
    uint16_t loops = 0;
    PlayStart start = PlayStart::AfterWritten;
    bool replace = false;
    bool announce = false;
    platform::HWND notifyWindow = nullptr;
    PlayVoice voice;  // as the facade set it; gain is what its samples are multiplied by
    StereoGain gain;
    GainRamp ramp;           // the way to gain, for a change heard without a click
    int32_t fadeIn = 0;      // bytes of its ramp up from silence at its start
    bool fadingOut = false;  // stopped: no longer the caller's, it ends once its fade is mixed
    uint32_t generation = 1;
};

constexpr int NodePoolSize = 100;      // the classic entries'
constexpr int NodePoolSizeMax = 4096;  // what a handle's index can name

class NodePool {
public:
    // size is 1..NodePoolSizeMax.
    explicit NodePool(int size = NodePoolSize) : nodes_(size_t(size)) { Reset(); }
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    PlayNode* Take();  // null when the pool is empty
    void Return(PlayNode* node);
    // Returns every node of a list linked through next.
    void ReturnList(PlayNode* first);
    // Every node free again; the generations go on, so that no handle given out finds a node.
    void Reset();
    int FreeCount() const;
    int Size() const { return int(nodes_.size()); }

    PlayHandle HandleOf(const PlayNode& node) const;
    // The node the handle names while its play holds it; null for a stale or foreign handle.
    PlayNode* Find(PlayHandle handle) {
        const int index = IndexOf(handle);
        return index < 0 ? nullptr : &nodes_[index];
    }
    const PlayNode* Find(PlayHandle handle) const {
        const int index = IndexOf(handle);
        return index < 0 ? nullptr : &nodes_[index];
    }

private:
    // The index of the node the handle names while its play holds it; -1 for none.
    int IndexOf(PlayHandle handle) const;

    std::vector<PlayNode> nodes_;
    PlayNode* free_ = nullptr;
};

}  // namespace sonomerge
