#pragma once
// The mixers for a stretch in which some play's gain moves: every frame takes its own gains, and
// each sample is then mixed by the gain mixers' rounding rule (mix_gain_kernel.h) with them, so
// that a ramp whose ends are equal gives MixWithGains' bytes. One sample at a time: ramps last
// milliseconds, and the stretches around them keep the vector mixers.

#include <cstddef>
#include <cstdint>

#include "gain.h"

namespace sonomerge {

// A source's gains over the stretch: those of GainAtStep(from, to, step + f, steps) at the
// stretch's frame f. A source whose gain holds still has from and to alike.
struct RampedGain {
    StereoGain from;
    StereoGain to;
    int64_t step = 0;   // of the stretch's first frame
    int64_t steps = 1;  // of the whole ramp, at least 1
};

// Where a stretch lies in its frames: channels per frame (1 or 2), and whether its first sample
// is the right one of its frame, the stretch starting inside a stereo frame of 8-bit samples.
struct RampLayout {
    int channels = 1;
    bool startsOnRight = false;
};

// count sources (1..256) of n samples, every sum exact before its one clamp,, 8-bit unsigned or 16-bit signed.
void MixWithRamps(uint8_t* target, const uint8_t* const* sources, const RampedGain* gains, int count, size_t n,
                  RampLayout layout);
void MixWithRamps(int16_t* target, const int16_t* const* sources, const RampedGain* gains, int count, size_t n,
                  RampLayout layout);

}  // namespace sonomerge
