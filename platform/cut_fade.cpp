/*
 * Fades samples along a straight ramp whose position, done_, carries over from one buffer to the
 * next.
 */
#include "platform/cut_fade.h"

#include <algorithm>

namespace sonomerge::platform {

void CutFade::start(int rate) {
    started_ = true;
    // At 44100 Hz this gives 44100 * 5 / 1000 = 220 frames; the minimum of 1 keeps apply from
    // dividing by zero.
    length_ = std::max<size_t>(1, size_t(rate) * kLength.count() / 1000);
    done_ = 0;
}

void CutFade::apply(int16_t* samples, size_t frames, int channels) {
    if (!started_) return;
    for (size_t frame = 0; frame < frames; ++frame) {
        // From just below full gain down to 0 at the fade's last frame.
        const size_t left = done_ < length_ ? length_ - ++done_ : 0;
        for (int channel = 0; channel < channels; ++channel) {
            int16_t& sample = samples[frame * size_t(channels) + size_t(channel)];
            sample = static_cast<int16_t>(int64_t(sample) * int64_t(left) / int64_t(length_));
        }
    }
}

std::chrono::microseconds heldAfterHandOver(int bufferFrames, int rate) {
    // For 1024 frames at 44100 Hz, two buffers last 46439 microseconds, and the margin makes it
    // 66439.
    return std::chrono::microseconds(2'000'000LL * bufferFrames / rate) + std::chrono::milliseconds(20);
}

}  // namespace sonomerge::platform
