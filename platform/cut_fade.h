#pragma once
// A stream cut off mid-sound (the end of the program, a device released while it plays) would
// step from its last sample to silence at once, a click. It fades out over a few milliseconds
// instead. Started by the thread that cuts, applied by SDL's audio thread, both under the
// stream's own lock.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace sonomerge::platform {

class CutFade {
public:
    static constexpr std::chrono::milliseconds kLength{5};

    // The fade begins at the next frame applied.
    void start(int rate);
    // Started and not yet down to silence.
    bool running() const { return started_ && done_ < length_; }
    // The stream goes on after all: nothing fades.
    void cancel() { started_ = false; }
    // Lowers interleaved signed 16-bit frames by the fade's falling gain; the frames after its
    // end become silence. Nothing changes unless it was started.
    void apply(int16_t* samples, size_t frames, int channels);

private:
    bool started_ = false;
    size_t length_ = 0;  // frames
    size_t done_ = 0;
};

// How long SDL and a sound server hold what a stream's callback has handed over: its buffer of
// this many frames, as much again at the server, and a margin for scheduling.
std::chrono::microseconds heldAfterHandOver(int bufferFrames, int rate);

}  // namespace sonomerge::platform
