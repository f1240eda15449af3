#pragma once
// A play's volume and pan, and the fixed-point gains the mixer multiplies its samples by.

#include <chrono>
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

// The gain a frame step of steps into a ramp from one gain to another, side by side: a straight
// line in whole 1/4096ths, from at step 0, to at steps. Equal ends give that gain at every step.
inline StereoGain GainAtStep(StereoGain from, StereoGain to, int64_t step, int64_t steps) {
    const auto side = [&](uint16_t a, uint16_t b) { return uint16_t(a + (int64_t(b) - a) * step / steps); };
    return {side(from.left, to.left), side(from.right, to.right)};
}

// A play's gain on its way to the play's own gain: from at every frame before begin, moving frame
// by frame over [begin, end) and the play's own from end on. Positions are the stream's, in bytes
// on whole frames, so that the gain of a frame depends on its position alone. With begin and end
// alike the change is a plain step there.
struct GainRamp {
    StereoGain from;
    int64_t begin = INT32_MIN;  // none: every position the stream holds is past it
    int64_t end = INT32_MIN;

    bool MovesAt(int64_t position) const { return position >= begin && position < end; }
    StereoGain At(StereoGain to, int64_t position, int frameBytes) const {
        if (position >= end) return to;
        if (position < begin) return from;
        return GainAtStep(from, to, (position - begin) / frameBytes, (end - begin) / frameBytes);
    }
    // The first position after position where the gain starts or stops moving; INT64_MAX for none.
    int64_t NextEdge(int64_t position) const {
        if (position < begin) return begin;
        return position < end ? end : INT64_MAX;
    }
    // Both positions move with the stream (StreamClock::MoveBack).
    void MoveBack(int32_t distance) {
        begin -= distance;
        end -= distance;
    }
};

// As the program set them: volume 0..1, pan -1 (left only) .. 1 (right only).
struct PlayVoice {
    float volume = 1;
    float pan = 0;
};

// Raise Errc::InvalidArgument, naming the value, when it is out of its range (or not a number).
void CheckVolume(float volume);
void CheckPan(float pan);
// The longest fade a Mixer takes: a minute.
constexpr std::chrono::milliseconds LongestFade{60000};
// Raises Errc::InvalidArgument, naming the time and what it is of, for one below 0 or past LongestFade.
void CheckFade(const char* what, std::chrono::milliseconds time);

// Pan is a balance: at the centre both sides are at the volume, and towards one side the other
// falls linearly to silence at the end. A mono session ignores it.
StereoGain GainOf(const PlayVoice& voice, int channels);

}  // namespace sonomerge
