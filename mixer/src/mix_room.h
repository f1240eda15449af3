#pragma once
// Room for what one mix reads at once, a play per channel: the cursors into the queues and the
// plays, sources, gains and ramps of a stretch. Made with the session, for its channels, so that mixing never
// allocates.

#include <cstdint>
#include <vector>

#include "gain.h"
#include "mix_ramp_kernel.h"
#include "node_pool.h"

namespace sonomerge {

struct MixRoom {
    explicit MixRoom(int32_t channels)
        : nodes(size_t(channels)), loopStarts(size_t(channels)), plays(size_t(channels)), sources(size_t(channels)),
          samples(size_t(channels)), gains(size_t(channels)), ramps(size_t(channels)) {}

    std::vector<const PlayNode*> nodes;
    std::vector<int64_t> loopStarts;
    std::vector<const PlayNode*> plays;
    std::vector<const uint8_t*> sources;
    std::vector<const int16_t*> samples;  // the sources as 16-bit samples
    std::vector<StereoGain> gains;
    std::vector<RampedGain> ramps;
};

}  // namespace sonomerge
