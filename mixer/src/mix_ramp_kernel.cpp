#include "mix_ramp_kernel.h"

#include <algorithm>

#include "channel_table.h"
#include "mix_gain_kernel.h"

namespace sonomerge {
namespace {

// A play per channel: the frame's gains, a kilobyte at most, on the stack.
constexpr int MaxSources = ChannelCountLimit;

// Calls mix(i, gainOf) for every sample, gainOf(k) being source k's gain for that sample.
template <class Mix>
void ForEachSample(const RampedGain* gains, int count, size_t n, RampLayout layout, Mix mix) {
    StereoGain frame[MaxSources];
    const size_t first = layout.channels == 2 && layout.startsOnRight ? 1 : 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t sample = first + i;
        const size_t side = layout.channels == 2 ? sample & 1 : 0;
        if (i == 0 || side == 0) {
            const int64_t f = int64_t(sample) / layout.channels;
            for (int k = 0; k < count; ++k)
                frame[k] = GainAtStep(gains[k].from, gains[k].to, gains[k].step + f, gains[k].steps);
        }
        mix(i, [&](int k) { return side ? frame[k].right : frame[k].left; });
    }
}

}  // namespace

void MixWithRamps(uint8_t* target, const uint8_t* const* sources, const RampedGain* gains, int count, size_t n,
                  RampLayout layout) {
    ForEachSample(gains, count, n, layout, [&](size_t i, auto gainOf) {
        int sum = GainByteSumStart;
        for (int k = 0; k < count; ++k) {
            const int gain = gainOf(k);
            sum += ((sources[k][i] * gain) >> (GainBits - GainTermBits)) - gain / 2;
        }
        target[i] = uint8_t(std::clamp(sum >> GainTermBits, 0, 255));
    });
}

void MixWithRamps(int16_t* target, const int16_t* const* sources, const RampedGain* gains, int count, size_t n,
                  RampLayout layout) {
    ForEachSample(gains, count, n, layout, [&](size_t i, auto gainOf) {
        // Eight full-scale products fit 32 bits; as many as a table has channels need 64.
        int64_t sum = GainWordSumStart;
        for (int k = 0; k < count; ++k) sum += int64_t(sources[k][i]) * gainOf(k);
        target[i] = int16_t(std::clamp<int64_t>(sum >> GainBits, -32768, 32767));
    });
}

}  // namespace sonomerge
