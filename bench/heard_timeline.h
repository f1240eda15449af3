#pragma once
// A sink's monitor recorded while it grows, and when each of its frames was heard: the recorder
// notes, on CLOCK_MONOTONIC, how many frames had arrived at each look. A frame arrived no
// later than the earliest look that held it, less the frames after it at the sink's rate; the
// earliest such bound over the next 200 ms of looks is taken as its time, so that a look that
// came late moves nothing and the sink's clock may drift from the system's.

#include <cstdint>
#include <optional>
#include <vector>

namespace heard {

class Timeline {
public:
    explicit Timeline(int rate) : rate_(rate) {}

    // A look at the recording: this many frames had arrived at this time.
    void note(int64_t nanoseconds, int64_t frames);
    // Ready to answer, once the recording has ended.
    void finish();

    // When the frame was heard; frames after the last look are timed by it.
    int64_t timeOf(int64_t frame) const;
    // The first frame heard at or after the time.
    int64_t frameAt(int64_t nanoseconds) const;
    int rate() const { return rate_; }

private:
    struct Look {
        int64_t nanoseconds;
        int64_t frames;
    };
    int64_t offsetOf(const Look& look) const { return look.nanoseconds - look.frames * 1000000000LL / rate_; }

    int rate_;
    std::vector<Look> looks_;
    std::vector<int64_t> offsets_;  // per look: the least offset of the looks in the 200 ms after it
};

// The left channel's magnitude, frame by frame, of 16-bit stereo bytes.
std::vector<int> LeftLevels(const std::vector<uint8_t>& recording);

// The first frame from `from` on (up to `to`) that begins a run of `run` frames all past the
// threshold: above it when rising, below it when not.
std::optional<int64_t> FirstRunPast(const std::vector<int>& levels, int64_t from, int64_t to, int threshold,
                                    bool rising, int run);

// The longest run of frames below the threshold in [from, to).
int64_t LongestQuiet(const std::vector<int>& levels, int64_t from, int64_t to, int threshold);

}  // namespace heard
