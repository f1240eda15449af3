#pragma once
// A play's volume and pan, and the fixed-point gains the mixer multiplies its samples by.

#include <cstdint>

namespace sonomerge {

// Gains count 1/4096ths: 4096 is unity, and every gain of a volume 0..1 fits a signed 16-bit
// word, as the vector multiplies take it.
constexpr int GainBits = 12;
constexpr uint16_t UnityGain = 1 << GainBits;

// The gains of a play's left and right samples; in mono both are its volume's.
struct StereoGain {
    uint16_t left = UnityGain;
    uint16_t right = UnityGain;
    bool operator==(const StereoGain&) const = default;
};

// The same gains for a stretch that starts on a right sample, whose first sample is then the
// right one.
inline StereoGain FacingFrom(StereoGain gain, bool startsOnRight) {
    return startsOnRight ? StereoGain{gain.right, gain.left} : gain;
}

// As the program set them: volume 0..1, pan -1 (left only) .. 1 (right only).
struct PlayVoice {
    float volume = 1;
    float pan = 0;
};

// Raise Errc::InvalidArgument, naming the value, when it is out of its range (or not a number).
void CheckVolume(float volume);
void CheckPan(float pan);

// Pan is a balance: at the centre both sides are at the volume, and towards one side the other
// falls linearly to silence at the end. A mono session ignores it.
StereoGain GainOf(const PlayVoice& voice, int channels);

}  // namespace sonomerge
