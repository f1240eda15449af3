#include "gain.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "sonomerge/error.h"

namespace sonomerge {
namespace {

// The shortest text that reads back as the same float, so that a value just past a limit never
// prints as the limit itself.
std::string Shortest(float value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void CheckRange(const char* what, float value, float low, float high) {
    // Written so that a NaN fails it too.
    if (value >= low && value <= high) return;
    throw Error(Errc::InvalidArgument, "Invalid " + std::string(what) + " " + Shortest(value) +
                                           ": it must lie between " + Shortest(low) + " and " + Shortest(high));
}

uint16_t FixedGainOf(double gain) { return uint16_t(std::lround(gain * UnityGain)); }

}  // namespace

void CheckVolume(float volume) { CheckRange("volume", volume, 0, 1); }

void CheckPan(float pan) { CheckRange("pan", pan, -1, 1); }

void CheckFade(const char* what, std::chrono::milliseconds time) {
    if (time.count() >= 0 && time <= LongestFade) return;
    throw Error(Errc::InvalidArgument, "Invalid " + std::string(what) + " " + std::to_string(time.count()) +
                                           " ms: it must lie between 0 and " + std::to_string(LongestFade.count()) +
                                           " ms");
}

StereoGain GainOf(const PlayVoice& voice, int channels) {
    const double volume = voice.volume;
    if (channels < 2) return {FixedGainOf(volume), FixedGainOf(volume)};
    const double pan = voice.pan;
    return {FixedGainOf(volume * std::min(1.0, 1.0 - pan)), FixedGainOf(volume * std::min(1.0, 1.0 + pan))};
}

}  // namespace sonomerge
