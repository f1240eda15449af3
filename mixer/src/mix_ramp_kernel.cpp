#include "mix_ramp_kernel.h"

#include <algorithm>

namespace sonomerge {
namespace {

// The gain mixers' constants: byte terms count 16ths of a step, a byte sum starts at silence
// and the half step that rounds it, a word sum at the half step.
constexpr int TermBits = 4;
constexpr int ByteSumStart = 128 << TermBits | 1 << (TermBits - 1);
constexpr int32_t WordSumStart = 1 << (GainBits - 1);
constexpr int MaxSources = 8;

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
        int sum = ByteSumStart;
        for (int k = 0; k < count; ++k) {
            const int gain = gainOf(k);
            sum += ((sources[k][i] * gain) >> (GainBits - TermBits)) - gain / 2;
        }
        target[i] = uint8_t(std::clamp(sum >> TermBits, 0, 255));
    });
}

void MixWithRamps(int16_t* target, const int16_t* const* sources, const RampedGain* gains, int count, size_t n,
                  RampLayout layout) {
    ForEachSample(gains, count, n, layout, [&](size_t i, auto gainOf) {
        int32_t sum = WordSumStart;
        for (int k = 0; k < count; ++k) sum += int32_t(sources[k][i]) * gainOf(k);
        target[i] = int16_t(std::clamp(sum >> GainBits, -32768, 32767));
    });
}

}  // namespace sonomerge
