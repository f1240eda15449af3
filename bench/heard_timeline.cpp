/*
 * Relates frame numbers to clock times from repeated looks at a device's progress, and measures
 * loudness in a recording by frame number. Looks go in through note, in time order; finish then
 * works out an offset for each, and has to run before timeOf or frameAt is asked about them. The
 * functions after the class take the levels that LeftLevels makes.
 */
#include "heard_timeline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace heard {
namespace {

constexpr int64_t Window = 200'000'000;  // ns of looks that bound a frame's time

}  // namespace

void Timeline::note(int64_t nanoseconds, int64_t frames) {
    // Looks that show no new frame are dropped, so the frame counts strictly increase, as the
    // search in timeOf requires.
    if (looks_.empty() || frames > looks_.back().frames) looks_.push_back({nanoseconds, frames});
}

void Timeline::finish() {
    offsets_.assign(looks_.size(), std::numeric_limits<int64_t>::max());
    size_t end = 0;
    for (size_t k = 0; k < looks_.size(); ++k) {
        // end never moves back, so the windows are found in one pass. Each holds at least look k
        // itself, so no offset keeps the starting maximum.
        end = std::max(end, k);
        while (end < looks_.size() && looks_[end].nanoseconds - looks_[k].nanoseconds <= Window) ++end;
        for (size_t j = k; j < end; ++j) offsets_[k] = std::min(offsets_[k], offsetOf(looks_[j]));
    }
}

int64_t Timeline::timeOf(int64_t frame) const {
    if (looks_.empty()) return 0;
    // The first look that held the frame.
    const auto held = std::lower_bound(looks_.begin(), looks_.end(), frame,
                                       [](const Look& look, int64_t wanted) { return look.frames < wanted + 1; });
    // With looks at 1,024 and 2,048 frames, frame 1,023 belongs to the first and frame 1,024 to
    // the second. A frame past the last look uses the last offset.
    const size_t k = held == looks_.end() ? looks_.size() - 1 : size_t(held - looks_.begin());
    return offsets_[k] + frame * 1000000000LL / rate_;
}

int64_t Timeline::frameAt(int64_t nanoseconds) const {
    if (looks_.empty()) return 0;
    // Times grow with the frames but for the steps where the bound changes: the first frame
    // at or after the time, searched over the frames the looks hold and one second more.
    int64_t low = 0;
    // Also the largest answer possible, given for any time later than that.
    int64_t high = looks_.back().frames + rate_;
    while (low < high) {
        const int64_t middle = (low + high) / 2;
        if (timeOf(middle) < nanoseconds)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::vector<int> LeftLevels(const std::vector<uint8_t>& recording) {
    // Four bytes make a stereo frame, left first; an incomplete frame at the end is ignored.
    std::vector<int> levels(recording.size() / 4);
    for (size_t i = 0; i < levels.size(); ++i) {
        int16_t left = 0;
        std::memcpy(&left, &recording[4 * i], sizeof left);
        // Taken as int, since 32,768 does not fit in 16 bits.
        levels[i] = std::abs(int(left));
    }
    return levels;
}

// Gives the start of the run, not where it was confirmed. For run 3, rising past 100, the levels
// 0, 150, 150, 50, 150, 150, 150 give 4.
std::optional<int64_t> FirstRunPast(const std::vector<int>& levels, int64_t from, int64_t to, int threshold,
                                    bool rising, int run) {
    to = std::min<int64_t>(to, int64_t(levels.size()));
    int64_t count = 0;
    for (int64_t i = std::max<int64_t>(from, 0); i < to; ++i) {
        const bool past = rising ? levels[size_t(i)] > threshold : levels[size_t(i)] < threshold;
        count = past ? count + 1 : 0;
        if (count == run) return i - run + 1;
    }
    return std::nullopt;
}

// Both this and the search above leave out the frame at to. An empty range gives 0.
int64_t LongestQuiet(const std::vector<int>& levels, int64_t from, int64_t to, int threshold) {
    to = std::min<int64_t>(to, int64_t(levels.size()));
    int64_t longest = 0;
    int64_t run = 0;
    for (int64_t i = std::max<int64_t>(from, 0); i < to; ++i) {
        run = levels[size_t(i)] < threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace heard
