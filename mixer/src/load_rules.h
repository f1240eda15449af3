#pragma once
// How a Mixer turns what it loads into its output format: unless it asks for the classic rule
// (rates changed by whole factors, as the classic entries change them), it resamples at the
// exact ratio.

namespace sonomerge {

struct LoadRules {
    bool exactRates = false;  // resampled at the exact ratio, not by the nearest whole factor
};

}  // namespace sonomerge
