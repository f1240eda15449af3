#include "gain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "sonomerge/error.h"

namespace sonomerge {
namespace {

void CheckRange(const char* what, float value, float low, float high) {
    // Written so that a NaN fails it too.
    if (value >= low && value <= high) return;
    char text[96];
    std::snprintf(text, sizeof text, "Invalid %s %g: it must lie between %g and %g", what, double(value), double(low),
                  double(high));
    throw Error(Errc::InvalidArgument, text);
}

uint16_t FixedGainOf(double gain) { return uint16_t(std::lround(gain * UnityGain)); }

}  // namespace

void CheckVolume(float volume) { CheckRange("volume", volume, 0, 1); }

void CheckPan(float pan) { CheckRange("pan", pan, -1, 1); }

StereoGain GainOf(const PlayVoice& voice, int channels) {
    const double volume = voice.volume;
    if (channels < 2) return {FixedGainOf(volume), FixedGainOf(volume)};
    const double pan = voice.pan;
    return {FixedGainOf(volume * std::min(1.0, 1.0 - pan)), FixedGainOf(volume * std::min(1.0, 1.0 + pan))};
}

}  // namespace sonomerge
