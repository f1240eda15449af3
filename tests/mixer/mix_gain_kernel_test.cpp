// The gain mixers against their rules written plainly, for 8-bit and 16-bit samples and each
// instruction set.
#include "mix_gain_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using sonomerge::StereoGain;
using sonomerge::UnityGain;
using Bytes = std::vector<uint8_t>;
using Words = std::vector<int16_t>;

constexpr uint16_t Half = UnityGain / 2;

uint16_t GainAt(const StereoGain& gain, size_t i) { return i % 2 ? gain.right : gain.left; }

// 128 + Σ g (s − 128): each sample and its silence scaled to 16ths of a step and rounded down,
// the sum to the nearest step with halves up, clamped once.
Bytes ReferenceBytes(const std::vector<Bytes>& sources, const std::vector<StereoGain>& gains, size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) {
        double sixteenths = 0;
        for (size_t k = 0; k < sources.size(); ++k)
            sixteenths +=
                std::floor(sources[k][i] * GainAt(gains[k], i) / 256.0) - std::floor(GainAt(gains[k], i) / 2.0);
        out[i] = uint8_t(std::clamp(128 + std::floor((sixteenths + 8) / 16), 0.0, 255.0));
    }
    return out;
}

// Σ g s rounded once to the nearest step, halves up, clamped once.
Words ReferenceWords(const std::vector<Words>& sources, const std::vector<StereoGain>& gains, size_t n) {
    Words out(n);
    for (size_t i = 0; i < n; ++i) {
        double sum = 0;
        for (size_t k = 0; k < sources.size(); ++k) sum += double(sources[k][i]) * GainAt(gains[k], i);
        out[i] = int16_t(std::clamp(std::floor((sum + UnityGain / 2) / UnityGain), -32768.0, 32767.0));
    }
    return out;
}

template <class Sample>
std::vector<const Sample*> PointersOf(const std::vector<std::vector<Sample>>& sources) {
    std::vector<const Sample*> pointers;
    for (const auto& source : sources) pointers.push_back(source.data());
    return pointers;
}

// Mixes constant sources, each at its gain, one sample at a time and in vectors; the even
// (left) samples must come out as left, the odd ones as right.
template <class Sample>
void ExpectConstantMix(const std::vector<Sample>& values, const std::vector<StereoGain>& gains, Sample left,
                       Sample right) {
    std::vector<std::vector<Sample>> sources;
    for (Sample value : values) sources.emplace_back(100, value);
    for (size_t n : {size_t(7), size_t(100)}) {
        std::vector<Sample> out(n);
        sonomerge::MixWithGains(out.data(), PointersOf(sources).data(), gains.data(), int(sources.size()), n);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], i % 2 ? right : left) << "sample " << i << " of " << n;
    }
}

// Constant sources, each with its gain; the mixed even (left) and odd (right) samples.
struct ByteCase {
    const char* name;
    std::vector<uint8_t> values;
    std::vector<StereoGain> gains;
    uint8_t left, right;
};
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

class BytesWithGains : public ::testing::TestWithParam<ByteCase> {};

TEST_P(BytesWithGains, RoundsHalvesUpAndClampsOnce) {
    ExpectConstantMix(GetParam().values, GetParam().gains, GetParam().left, GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BytesWithGains,
    ::testing::Values(ByteCase{"half_of_full_scale", {255}, {{Half, Half}}, 192, 192},  // 127 / 2 = 63.5 → 64
                      ByteCase{"half_of_one_below", {1}, {{Half, Half}}, 65, 65},       // −63.5 → −63
                      ByteCase{"half_of_zero", {0}, {{Half, Half}}, 64, 64},            // −64 exactly
                      ByteCase{"silent", {0, 255}, {{0, 0}, {0, 0}}, 128, 128},
                      ByteCase{"unity_beside_a_gain", {200, 100}, {{UnityGain, UnityGain}, {Half, Half}}, 186, 186},
                      ByteCase{"clamped_only_at_the_end",
                               {255, 255, 0},
                               {{UnityGain, UnityGain}, {Half, Half}, {UnityGain, UnityGain}},
                               191,
                               191},
                      ByteCase{"clamped_high", {255, 255}, {{UnityGain, UnityGain}, {Half, Half}}, 255, 255},
                      ByteCase{"clamped_low", {0, 0, 0}, {{Half, Half}, {Half, Half}, {Half, Half}}, 0, 0},
                      ByteCase{"left_only", {228}, {{UnityGain, 0}}, 228, 128},
                      ByteCase{"sides_apart", {228, 28}, {{UnityGain, Half}, {Half, UnityGain}}, 178, 78},
                      ByteCase{"finest_step", {255}, {{1, 1}}, 128, 128}),  // 127 / 4096 rounds to 0
    [](const auto& info) { return info.param.name; });

struct WordCase {
    const char* name;
    std::vector<int16_t> values;
    std::vector<StereoGain> gains;
    int16_t left, right;
};
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class WordsWithGains : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordsWithGains, RoundsOnceHalvesUpAndClampsOnce) {
    ExpectConstantMix(GetParam().values, GetParam().gains, GetParam().left, GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordsWithGains,
    ::testing::Values(WordCase{"half_of_full_scale", {32767}, {{Half, Half}}, 16384, 16384},  // 16383.5 → 16384
                      WordCase{"half_of_minus_one", {-1}, {{Half, Half}}, 0, 0},              // −0.5 → 0
                      WordCase{"half_of_the_lowest", {-32768}, {{Half, Half}}, -16384, -16384},
                      WordCase{"unity_is_the_sum",
                               {1000, -3000, 77},
                               {{UnityGain, UnityGain}, {UnityGain, UnityGain}, {UnityGain, UnityGain}},
                               -1923,
                               -1923},
                      WordCase{
                          "rounded_once_not_per_term", {1, 1, 1}, {{Half, Half}, {Half, Half}, {Half, Half}}, 2, 2},
                      WordCase{"clamped_high", {32767, 32767}, {{UnityGain, UnityGain}, {Half, Half}}, 32767, 32767},
                      WordCase{"clamped_low", {-32768, -32768}, {{UnityGain, UnityGain}, {Half, Half}}, -32768, -32768},
                      WordCase{"clamped_only_at_the_end",
                               {30000, 30000, -30000},
                               {{UnityGain, UnityGain}, {UnityGain, UnityGain}, {UnityGain, UnityGain}},
                               30000,
                               30000},
                      WordCase{"right_only", {12345}, {{0, UnityGain}}, 0, 12345}),
    [](const auto& info) { return info.param.name; });

// Samples drawn mostly from the extremes, so that clamping is frequent, and gains mostly at the
// values that matter: silence, unity, half and the largest below unity.
struct Draws {
    std::mt19937 random{20261219};
    uint8_t Byte() {
        const uint32_t choice = random() % 4;
        return choice == 0 ? uint8_t(0) : choice == 1 ? uint8_t(255) : uint8_t(random());
    }
    int16_t Word() {
        const uint32_t choice = random() % 4;
        return choice == 0 ? int16_t(-32768) : choice == 1 ? int16_t(32767) : int16_t(random());
    }
    uint16_t Gain() {
        switch (random() % 5) {
            case 0:
                return 0;
            case 1:
                return UnityGain;
            case 2:
                return Half;
            case 3:
                return UnityGain - 1;
            default:
                return uint16_t(random() % (UnityGain + 1));
        }
    }
};

// Each set against the rules on every length up to 300 and every count from 1 to 8, sources
// and target at random places; the samples around the target come through untouched.
class GainsOnEachInstructionSet : public ::testing::TestWithParam<sonomerge::MixInstructions> {
protected:
    static constexpr size_t MaxLength = 300, Slack = 64, Guard = 0x55;

    template <class Sample, class Draw, class Reference>
    void CheckEveryLengthAndCount(Draw draw, Reference reference) {
        const sonomerge::MixInstructions set = GetParam();
        Draws draws;
        for (int count = 1; count <= 8; ++count) {
            for (size_t n = 1; n <= MaxLength; ++n) {
                std::vector<std::vector<Sample>> buffers(size_t(count), std::vector<Sample>(n + Slack));
                std::vector<std::vector<Sample>> sources;
                std::vector<const Sample*> pointers;
                std::vector<StereoGain> gains;
                for (auto& buffer : buffers) {
                    for (Sample& sample : buffer) sample = draw(draws);
                    const size_t offset = draws.random() % Slack;
                    pointers.push_back(buffer.data() + offset);
                    sources.emplace_back(buffer.begin() + ptrdiff_t(offset), buffer.begin() + ptrdiff_t(offset + n));
                    gains.push_back({draws.Gain(), draws.Gain()});
                }
                const size_t targetOffset = draws.random() % Slack;
                std::vector<Sample> target(n + 2 * Slack, Sample(Guard));
                sonomerge::MixWithGainsWith(set, target.data() + targetOffset, pointers.data(), gains.data(), count, n);
                std::vector<Sample> expected(target.size(), Sample(Guard));
                const std::vector<Sample> mixed = reference(sources, gains, n);
                std::copy(mixed.begin(), mixed.end(), expected.begin() + ptrdiff_t(targetOffset));
                ASSERT_EQ(target, expected) << sonomerge::NameOf(set) << ", count " << count << ", length " << n;
            }
        }
    }
};

TEST_P(GainsOnEachInstructionSet, BytesFollowTheRuleOnEveryLengthAndCount) {
    if (!sonomerge::CpuRuns(GetParam())) GTEST_SKIP() << "this CPU has no " << sonomerge::NameOf(GetParam());
    CheckEveryLengthAndCount<uint8_t>([](Draws& draws) { return draws.Byte(); }, ReferenceBytes);
}

TEST_P(GainsOnEachInstructionSet, WordsFollowTheRuleOnEveryLengthAndCount) {
    if (!sonomerge::CpuRuns(GetParam())) GTEST_SKIP() << "this CPU has no " << sonomerge::NameOf(GetParam());
    CheckEveryLengthAndCount<int16_t>([](Draws& draws) { return draws.Word(); }, ReferenceWords);
}

// Every gain from silence to unity on every byte value, on either side, beside a second source
// at the opposite gain so that the sums reach both clamps: the rounding of each term is the
// rule's at every gain, not only at the drawn ones.
TEST_P(GainsOnEachInstructionSet, EveryGainOnEveryByteFollowsTheRule) {
    const sonomerge::MixInstructions set = GetParam();
    if (!sonomerge::CpuRuns(set)) GTEST_SKIP() << "this CPU has no " << sonomerge::NameOf(set);
    constexpr size_t N = 2 * 256 + 37;  // every byte on a left and on a right sample, and a tail
    Bytes rising(N), falling(N);
    for (size_t i = 0; i < N; ++i) {
        rising[i] = uint8_t(i / 2 + (i % 2) * 128);
        falling[i] = uint8_t(255 - rising[i]);
    }
    const std::vector<Bytes> sources = {rising, falling};
    for (uint32_t g = 0; g <= UnityGain; ++g) {
        const uint16_t gain = uint16_t(g), opposite = uint16_t(UnityGain - g);
        const std::vector<StereoGain> gains = {{gain, opposite}, {opposite, gain}};
        Bytes out(N);
        sonomerge::MixWithGainsWith(set, out.data(), PointersOf(sources).data(), gains.data(), 2, N);
        ASSERT_EQ(out, ReferenceBytes(sources, gains, N)) << sonomerge::NameOf(set) << ", gain " << g;
    }
}

// Unity gains give the unity mixer's bytes, so that a play's bytes do not depend on which of
// the two mixes it.
TEST_P(GainsOnEachInstructionSet, UnityGainsGiveTheUnityMixersBytes) {
    const sonomerge::MixInstructions set = GetParam();
    if (!sonomerge::CpuRuns(set)) GTEST_SKIP() << "this CPU has no " << sonomerge::NameOf(set);
    Draws draws;
    const std::vector<StereoGain> unity(8);
    for (int count = 1; count <= 8; ++count) {
        std::vector<Bytes> sources(size_t(count), Bytes(1001));
        for (Bytes& source : sources) std::generate(source.begin(), source.end(), [&] { return draws.Byte(); });
        Bytes withGains(1001), plain(1001);
        sonomerge::MixWithGainsWith(set, withGains.data(), PointersOf(sources).data(), unity.data(), count, 1001);
        sonomerge::MixSamples(plain.data(), PointersOf(sources).data(), count, 1001);
        ASSERT_EQ(withGains, plain) << "count " << count;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, GainsOnEachInstructionSet, ::testing::ValuesIn(sonomerge::AllMixInstructions),
                         [](const auto& info) {
                             std::string name = sonomerge::NameOf(info.param);
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

}  // namespace
