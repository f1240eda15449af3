/*
 * Generates a faded sine or sweep, and measures the power and frequency of a row of levels.
 */
#include "tests/support/test_signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace testing_support {

std::vector<float> Sweep(uint32_t rate, double seconds, double level, double from, double to) {
    std::vector<float> levels(size_t(rate * seconds));
    for (size_t i = 0; i < levels.size(); ++i) {
        // The smallest of the three wins: 5 ms from either end the fade is 0.5, and in the middle
        // 1.
        const double t = double(i) / rate, fade = std::min({1.0, t / 0.01, (seconds - t) / 0.01});
        // Phase is the integral of frequency, hence the halved slope term; the frequency itself
        // reaches `to` at the end.
        const double phase = 2 * std::numbers::pi * (from * t + (to - from) * t * t / (2 * seconds));
        levels[i] = float(level * fade * std::sin(phase));
    }
    return levels;
}

double MeanSquare(const std::vector<double>& levels) {
    double sum = 0;
    for (const double level : levels) sum += level * level;
    return levels.empty() ? 0 : sum / double(levels.size());
}

double FrequencyOf(const std::vector<double>& levels, uint32_t rate) {
    const size_t margin = levels.size() / 20;
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = margin; i + 1 + margin < levels.size(); ++i) {
        if (levels[i] < 0 && levels[i + 1] >= 0) {
            // Levels -1 and 3 at indexes 10 and 11 cross zero at 10.25.
            const double at = double(i) + levels[i] / (levels[i] - levels[i + 1]);
            if (first < 0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    // The first crossing only opens the span, so crossings counts whole periods; fewer than two
    // crossings give 0.
    return crossings > 0 ? crossings * double(rate) / (last - first) : 0;
}

}  // namespace testing_support
