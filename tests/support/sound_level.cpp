/*
 * Turns bytes of three sample formats into fractions of full scale and measures those: the level
 * of the sounding part, the longest stretch of one held value, and what remains once long silences
 * are cut out. LevelOfU8 and LevelOfS16 chain a conversion to LevelOf with its default threshold,
 * so only exact silence is trimmed at the ends. Interleaved channels are treated as one row of
 * samples.
 */
#include "tests/support/sound_level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace testing_support {

SoundLevel LevelOf(const std::vector<double>& samples, double quietest) {
    const auto sounding = [quietest](double sample) { return std::abs(sample) > quietest; };
    const auto first = std::find_if(samples.begin(), samples.end(), sounding);
    // base() points one past the last sounding sample, which makes first to last a half-open
    // range. Quiet samples inside it still count towards the mean.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), sounding).base();
    // With nothing sounding, first is the end and last the beginning; the default levels are
    // returned and no logarithm of 0 is taken.
    if (first >= last) return {};
    double squares = 0.0;
    double peak = 0.0;
    for (auto sample = first; sample != last; ++sample) {
        squares += *sample * *sample;
        peak = std::max(peak, std::abs(*sample));
    }
    // 10 for the mean of squares and 20 for an amplitude put both on one scale: samples 0.5 and
    // -0.5 give -6.02 dB for each.
    return {10.0 * std::log10(squares / static_cast<double>(last - first)), 20.0 * std::log10(peak)};
}

std::vector<double> SamplesOfF32(const std::vector<uint8_t>& bytes) {
    // The division drops an incomplete sample at the end.
    std::vector<double> values(bytes.size() / sizeof(float));
    for (size_t i = 0; i < values.size(); ++i) {
        float sample = 0;
        std::memcpy(&sample, &bytes[i * sizeof sample], sizeof sample);
        values[i] = sample;
    }
    return values;
}

size_t LongestSteadyRun(const std::vector<double>& samples) {
    constexpr double Audible = 1.0 / 256;
    size_t longest = 0;
    size_t run = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const bool steady = std::abs(samples[i]) >= Audible && i > 0 && samples[i] == samples[i - 1];
        run = steady ? run + 1 : 0;
        // run counts repeats only, so the sample that began the stretch is added: three times 0.5
        // gives run 2 and length 3. Below the audible threshold nothing is added, so silence
        // counts as 0.
        longest = std::max(longest, run + (std::abs(samples[i]) >= Audible ? 1 : 0));
    }
    return longest;
}

std::vector<double> SamplesOfU8(const std::vector<uint8_t>& bytes) {
    std::vector<double> values;
    values.reserve(bytes.size());
    for (const uint8_t sample : bytes) values.push_back((sample - 128) / 128.0);
    return values;
}

std::vector<double> WithoutSilentRuns(const std::vector<double>& samples, size_t shortest) {
    std::vector<double> kept;
    kept.reserve(samples.size());
    size_t i = 0;
    while (i < samples.size()) {
        size_t end = i;
        while (end < samples.size() && samples[end] == 0.0) ++end;
        // With shortest 3, the samples 1 0 0 1 0 0 0 1 become 1 0 0 1 1: the pair of zeros stays,
        // the three go.
        if (end - i < shortest) kept.insert(kept.end(), samples.begin() + i, samples.begin() + end);
        if (end < samples.size()) kept.push_back(samples[end]);
        i = end + 1;
    }
    return kept;
}

SoundLevel LevelOfU8(const std::vector<uint8_t>& samples) { return LevelOf(SamplesOfU8(samples)); }

std::vector<double> SamplesOfS16(const std::vector<uint8_t>& bytes) {
    std::vector<double> values;
    values.reserve(bytes.size() / 2);
    // Low byte first, so 00 80 becomes -32768 and then -1.0; an odd byte at the end is left out.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        values.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8) / 32768.0);
    return values;
}

SoundLevel LevelOfS16(const std::vector<uint8_t>& bytes) { return LevelOf(SamplesOfS16(bytes)); }

}  // namespace testing_support
