/*
 * Renders a recipe into samples, one vector per channel. Each voice is computed alone in mono,
 * from oscillator or noise through the filters to the level envelope, and then added to the
 * channels with its pan gains. The finished mix is scaled to the peak and faded last; fades only
 * lower samples, so the peak still holds. The code counts on limits that loadSoundRecipe()
 * enforces, such as a level list that is not empty and at most two channels.
 */
#include "synthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Harmonics stop below this, so the sound stays clean once the mixer has
// brought it down to 11025 Hz by averaging neighbouring samples.
constexpr double highestPartial = 4800.0;

// Holds the first value before the first point and the last value after the last, so points must
// not be empty. The logarithmic form glides by equal ratios: halfway from 440 to 880 it gives 440
// * 2^0.5, about 622, where the linear form gives 660.
double envelope(const std::vector<Breakpoint>& points, double time, bool logarithmic) {
    if (time <= points.front().time) return points.front().value;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Breakpoint& a = points[i - 1];
        const Breakpoint& b = points[i];
        if (time <= b.time) {
            const double along = (time - a.time) / (b.time - a.time);
            if (logarithmic) return a.value * std::pow(b.value / a.value, along);
            return a.value + (b.value - a.value) * along;
        }
    }
    return points.back().value;
}

// One sample of a band-limited waveform at the given phase (radians).
double oscillator(Waveform wave, double phase, double frequency, double nyquist) {
    // The number of harmonics that fit below the limit, at least one: 1000 Hz at a rate of 22050
    // gives 4, of which a square sums 1 and 3.
    const int partials = std::max(1, static_cast<int>(std::min(highestPartial, nyquist) / frequency));
    double sum = 0;
    switch (wave) {
        case Waveform::Sine:
            return std::sin(phase);
        case Waveform::Saw:
            for (int n = 1; n <= partials; ++n) sum += std::sin(n * phase) / n;
            return sum * 2 / std::numbers::pi;
        case Waveform::Square:
            for (int n = 1; n <= partials; n += 2) sum += std::sin(n * phase) / n;
            return sum * 4 / std::numbers::pi;
        case Waveform::Triangle:
            for (int n = 1; n <= partials; n += 2) sum += ((n / 2) % 2 ? -1.0 : 1.0) * std::sin(n * phase) / (n * n);
            return sum * 8 / (std::numbers::pi * std::numbers::pi);
        case Waveform::Noise:
            break;
    }
    return 0;
}

// Deterministic white noise, so that every build makes the same files.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23 give 0 to just under 2, so the result runs from -1 to
        // just under 1.
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    std::uint32_t state_;
};

// A smoothing filter whose state moves a fixed share of the way towards each input. A cutoff of 0
// makes that share 1, so the input passes through.
class OnePole {
public:
    OnePole(double cutoff, int rate) : gain_(cutoff > 0 ? 1 - std::exp(-2 * std::numbers::pi * cutoff / rate) : 1) {}
    double lowpass(double x) { return state_ += gain_ * (x - state_); }

private:
    double gain_;
    double state_ = 0;
};

std::vector<double> renderVoice(const Voice& voice, std::size_t index, int rate, std::size_t frames) {
    std::vector<double> out(frames, 0.0);
    const double nyquist = rate / 2.0;
    const double voiceEnd = voice.start + voice.level.back().time;
    // The voice's index shifts the seed, so two noise voices in one recipe do not start the same
    // sequence.
    Noise noise(12345u + 7919u * static_cast<std::uint32_t>(index));
    // Two poles each way: steep enough to keep noise out of the aliasing band.
    OnePole low1(std::min(voice.lowpass > 0 ? voice.lowpass : highestPartial, highestPartial), rate);
    OnePole low2(std::min(voice.lowpass > 0 ? voice.lowpass : highestPartial, highestPartial), rate);
    OnePole high1(voice.highpass, rate), high2(voice.highpass, rate);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double time = static_cast<double>(i) / rate;
        if (time < voice.start || time > voiceEnd) continue;
        const double local = time - voice.start;
        double sample = 0;
        if (voice.wave == Waveform::Noise) {
            sample = noise.next();
        } else {
            double frequency = envelope(voice.pitch, local, true);
            frequency *= 1 + voice.vibratoDepth * std::sin(2 * std::numbers::pi * voice.vibratoRate * local);
            sample = oscillator(voice.wave, phase, frequency, nyquist);
            // The phase is accumulated rather than computed from the time, so a changing pitch
            // causes no jump. Wrapping at 2 pi changes nothing audible, as harmonics use whole
            // multiples of the phase.
            phase = std::fmod(phase + 2 * std::numbers::pi * frequency / rate, 2 * std::numbers::pi);
        }
        sample = low2.lowpass(low1.lowpass(sample));
        // Taking away the low part leaves the high part. With a highpass of 0 the filter returns
        // its input, and the subtraction would leave silence, hence the test.
        if (voice.highpass > 0) {
            sample -= high1.lowpass(sample);
            sample -= high2.lowpass(sample);
        }
        out[i] = sample * envelope(voice.level, local, false);
    }
    return out;
}

// One factor for all channels keeps the stereo balance. Pure silence is left as it is, since it
// would mean dividing by zero.
void normalise(Channels& channels, double peak) {
    double loudest = 0;
    for (const auto& channel : channels)
        for (double sample : channel) loudest = std::max(loudest, std::abs(sample));
    if (loudest == 0) return;
    for (auto& channel : channels)
        for (double& sample : channel) sample *= peak / loudest;
}

// Raised-cosine fades that reach exact silence on the first and last sample.
void fadeEnds(Channels& channels, double fade, int rate) {
    for (auto& channel : channels) {
        const std::size_t frames = channel.size();
        // At least 2 frames, so that fadeFrames - 1 below is not zero; 0.005 seconds at 22050 Hz
        // gives 110.
        const std::size_t fadeFrames = std::max<std::size_t>(2, static_cast<std::size_t>(fade * rate));
        for (std::size_t i = 0; i < fadeFrames && i < frames; ++i) {
            const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / (fadeFrames - 1));
            channel[i] *= gain;
            channel[frames - 1 - i] *= gain;
        }
    }
}

}  // namespace

Channels synthesize(const SoundRecipe& recipe) {
    const auto frames = static_cast<std::size_t>(std::lround(recipe.length * recipe.rate));
    Channels channels(static_cast<std::size_t>(recipe.channels), std::vector<double>(frames, 0.0));
    for (std::size_t v = 0; v < recipe.voices.size(); ++v) {
        const Voice& voice = recipe.voices[v];
        const std::vector<double> sound = renderVoice(voice, v, recipe.rate, frames);
        // Maps pan -1..1 to 0..90 degrees for equal-power panning: the centre gives a gain of 1 on
        // both sides, hard left about 1.41 and 0. Mono ignores pan.
        const double angle = (std::clamp(voice.pan, -1.0, 1.0) + 1) * std::numbers::pi / 4;
        const double gains[2] = {std::cos(angle) * std::numbers::sqrt2, std::sin(angle) * std::numbers::sqrt2};
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const double gain = channels.size() == 1 ? 1.0 : gains[c];
            for (std::size_t i = 0; i < frames; ++i) channels[c][i] += sound[i] * gain;
        }
    }
    normalise(channels, recipe.peak);
    fadeEnds(channels, recipe.fade, recipe.rate);
    return channels;
}
