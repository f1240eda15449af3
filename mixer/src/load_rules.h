#pragma once
// How a session turns what it loads into its output format. The classic entries keep what they
// always did: PCM 8/16 only, rates changed by whole factors. A Mixer reads more encodings and,
// unless it asks for the classic rule, resamples at the exact ratio.

namespace sonomerge {

struct LoadRules {
    bool moreEncodings = false;  // PCM 24/32, IEEE float and WAVE_FORMAT_EXTENSIBLE besides PCM 8/16
    bool exactRates = false;     // resampled at the exact ratio, not by the nearest whole factor
};

}  // namespace sonomerge
