#pragma once
// Sines and sweeps to put through a resampler, and what to measure on what comes out.

#include <cstdint>
#include <vector>

namespace testing_support {

// seconds of a linear sweep from `from` to `to` Hz (a sine when they are equal) at rate, peak
// level, faded in and out over 10 ms so that its edges splash no energy across the band.
std::vector<float> Sweep(uint32_t rate, double seconds, double level, double from, double to);

// The mean of the squared levels: a sine of peak 0.5 holds 0.125.
double MeanSquare(const std::vector<double>& levels);

// The frequency of a sine from its rising zero crossings, each placed between its two samples,
// over the middle nine tenths of the levels (the edges left out).
double FrequencyOf(const std::vector<double>& levels, uint32_t rate);

}  // namespace testing_support
