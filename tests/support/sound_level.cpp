#include "sound_level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pomlette::test {
namespace {

// Samples as fractions of full scale.
SoundLevel LevelOf(const std::vector<double>& samples) {
    const auto sounding = [](double sample) { return sample != 0.0; };
    const auto first = std::find_if(samples.begin(), samples.end(), sounding);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), sounding).base();
    if (first >= last) return {};
    double squares = 0.0;
    double peak = 0.0;
    for (auto sample = first; sample != last; ++sample) {
        squares += *sample * *sample;
        peak = std::max(peak, std::abs(*sample));
    }
    return {10.0 * std::log10(squares / static_cast<double>(last - first)), 20.0 * std::log10(peak)};
}

}  // namespace

SoundLevel LevelOfU8(const std::vector<uint8_t>& samples) {
    std::vector<double> values;
    values.reserve(samples.size());
    for (const uint8_t sample : samples) values.push_back((sample - 128) / 128.0);
    return LevelOf(values);
}

SoundLevel LevelOfS16(const std::vector<uint8_t>& bytes) {
    std::vector<double> values;
    values.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        values.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8) / 32768.0);
    return LevelOf(values);
}

}  // namespace pomlette::test
