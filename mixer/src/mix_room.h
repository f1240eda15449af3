#pragma once
// Room for what one mix reads at once, a play per channel: the cursors into the queues and the
// sources and gains of a stretch. Made with the session, for its channels, so that mixing never
// allocates.

#include <cstdint>
#include <vector>

#include "gain.h"
#include "node_pool.h"

namespace sonomerge {

struct MixRoom {
    explicit MixRoom(int32_t channels)
        : nodes(size_t(channels)), loopStarts(size_t(channels)), sources(size_t(channels)), gains(size_t(channels)) {}

    std::vector<const PlayNode*> nodes;
    std::vector<int64_t> loopStarts;
    std::vector<const uint8_t*> sources;
    std::vector<StereoGain> gains;
};

}  // namespace sonomerge
