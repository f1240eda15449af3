// Mixing more sources than the kernels take at once, against the plain rule (every term summed,
// then rounded and clamped once) for 1..64 sources, 8-bit and 16-bit, with and without gains,
// on each instruction set.
#include "mix_many.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mix_gain_kernel.h"

namespace {

using sonomerge::MixInstructions;
using sonomerge::StereoGain;
using sonomerge::UnityGain;

uint16_t GainAt(const StereoGain* gains, size_t k, size_t i) {
    if (!gains) return UnityGain;
    return i % 2 ? gains[k].right : gains[k].left;
}

// 128 + Σ g (s − 128): in 16ths of a step, each sample and its silence rounded down, the sum to
// the nearest step, halves up; at unity exactly 128 + Σ (s − 128).
std::vector<uint8_t> PlainBytes(const std::vector<std::vector<uint8_t>>& sources, const StereoGain* gains, size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        int64_t sixteenths = 0;
        for (size_t k = 0; k < sources.size(); ++k) {
            const int64_t g = GainAt(gains, k, i);
            sixteenths += (sources[k][i] * g >> 8) - g / 2;
        }
        out[i] = uint8_t(std::clamp<int64_t>(128 + ((sixteenths + 8) >> 4), 0, 255));
    }
    return out;
}

// Σ g s, rounded once to the nearest step, halves up; at unity exactly Σ s.
std::vector<int16_t> PlainWords(const std::vector<std::vector<int16_t>>& sources, const StereoGain* gains, size_t n) {
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        int64_t sum = 0;
        for (size_t k = 0; k < sources.size(); ++k) sum += int64_t(sources[k][i]) * GainAt(gains, k, i);
        out[i] = int16_t(std::clamp<int64_t>((sum + UnityGain / 2) >> 12, INT16_MIN, INT16_MAX));
    }
    return out;
}

template <class Sample>
std::vector<const uint8_t*> BytesOf(const std::vector<std::vector<Sample>>& sources) {
    std::vector<const uint8_t*> pointers;
    for (const auto& source : sources) pointers.push_back(reinterpret_cast<const uint8_t*>(source.data()));
    return pointers;
}

// Samples near full scale, most of a source's on one side, so that the sums run past the clamp
// and come back within a group and across groups.
struct Draws {
    std::mt19937 random{20270105};
    uint8_t Byte(bool high) {
        const int value = std::uniform_int_distribution<int>(0, 95)(random);
        return uint8_t(high ? 255 - value : value);
    }
    int16_t Word(bool high) {
        const int value = std::uniform_int_distribution<int>(0, 24575)(random);
        return int16_t(high ? 32767 - value : -32768 + value);
    }
    bool Side() { return std::bernoulli_distribution(0.5)(random); }
    StereoGain Gain() {
        std::uniform_int_distribution<int> gain(0, UnityGain);
        return {uint16_t(gain(random)), uint16_t(gain(random))};
    }
};

// Longer than two of the mixer's stretches and odd, so that a stretch's start and a last left
// sample are both crossed.
constexpr size_t Length = 1031;
constexpr int MostSources = 64;

class ManySources : public ::testing::TestWithParam<MixInstructions> {
protected:
    void SetUp() override {
        if (!sonomerge::CpuRuns(GetParam())) GTEST_SKIP() << "this CPU has no " << sonomerge::NameOf(GetParam());
    }
};

TEST_P(ManySources, BytesFollowThePlainRuleForEveryCount) {
    Draws draws;
    for (const bool withGains : {false, true}) {
        for (int count = 1; count <= MostSources; ++count) {
            std::vector<std::vector<uint8_t>> sources(static_cast<size_t>(count), std::vector<uint8_t>(Length));
            std::vector<StereoGain> gains(static_cast<size_t>(count));
            for (size_t k = 0; k < sources.size(); ++k) {
                const bool high = draws.Side();
                for (uint8_t& s : sources[k]) s = draws.Byte(draws.random() % 8 ? high : !high);
                gains[k] = draws.Gain();
            }
            const StereoGain* given = withGains ? gains.data() : nullptr;
            std::vector<uint8_t> out(Length);
            sonomerge::MixManySourcesWith(GetParam(), out.data(), BytesOf(sources).data(), given, count, Length);
            ASSERT_EQ(out, PlainBytes(sources, given, Length)) << "count " << count << (withGains ? ", gains" : "");
        }
    }
}

TEST_P(ManySources, WordsFollowThePlainRuleForEveryCount) {
    Draws draws;
    for (const bool withGains : {false, true}) {
        for (int count = 1; count <= MostSources; ++count) {
            std::vector<std::vector<int16_t>> sources(static_cast<size_t>(count), std::vector<int16_t>(Length));
            std::vector<StereoGain> gains(static_cast<size_t>(count));
            for (size_t k = 0; k < sources.size(); ++k) {
                const bool high = draws.Side();
                for (int16_t& s : sources[k]) s = draws.Word(draws.random() % 8 ? high : !high);
                gains[k] = draws.Gain();
            }
            const StereoGain* given = withGains ? gains.data() : nullptr;
            std::vector<int16_t> out(Length);
            sonomerge::MixManySources16With(GetParam(), out.data(), BytesOf(sources).data(), given, count, Length);
            ASSERT_EQ(out, PlainWords(sources, given, Length)) << "count " << count << (withGains ? ", gains" : "");
        }
    }
}

// Eight sources at the top and then eight at the bottom: a first group clamped on its own would
// give full scale and then the bottom; the whole sum lies just below silence.
TEST_P(ManySources, AGroupPastFullScaleIsNotClampedBeforeTheNext) {
    std::vector<std::vector<uint8_t>> bytes(16, std::vector<uint8_t>(Length, 255));
    std::fill(bytes.begin() + 8, bytes.end(), std::vector<uint8_t>(Length, 0));
    std::vector<uint8_t> mixedBytes(Length);
    sonomerge::MixManySourcesWith(GetParam(), mixedBytes.data(), BytesOf(bytes).data(), nullptr, 16, Length);
    EXPECT_EQ(mixedBytes, std::vector<uint8_t>(Length, 128 + 8 * 127 - 8 * 128));

    std::vector<std::vector<int16_t>> words(16, std::vector<int16_t>(Length, INT16_MAX));
    std::fill(words.begin() + 8, words.end(), std::vector<int16_t>(Length, -32000));
    const std::vector<StereoGain> gains(16);
    std::vector<int16_t> mixedWords(Length);
    sonomerge::MixManySources16With(GetParam(), mixedWords.data(), BytesOf(words).data(), gains.data(), 16, Length);
    EXPECT_EQ(mixedWords, std::vector<int16_t>(Length, int16_t(8 * 32767 - 8 * 32000)));
}

// Stretches of every shape the vector loops meet: shorter than a vector, one vector and a few
// samples, whole runs of several vectors with and without a remainder, a remainder that starts
// on a right sample; and the widest count, whose 8-bit sums fill 16 bits.
TEST_P(ManySources, EveryStretchShapeAndTheWidestCountFollowThePlainRule) {
    struct Case {
        int count;
        size_t length;
    };
    const Case cases[] = {{9, 1},    {9, 7},    {16, 31},  {17, 33},  {9, 64},  {12, 65},  {33, 128},
                          {64, 129}, {10, 200}, {24, 256}, {11, 257}, {9, 383}, {256, 67}, {256, 520}};
    Draws draws;
    for (const Case& c : cases) {
        std::vector<std::vector<uint8_t>> bytes(size_t(c.count), std::vector<uint8_t>(c.length));
        std::vector<std::vector<int16_t>> words(size_t(c.count), std::vector<int16_t>(c.length));
        std::vector<StereoGain> gains(size_t(c.count));
        for (size_t k = 0; k < bytes.size(); ++k) {
            const bool high = c.count == 256 ? k % 8 != 0 : draws.Side();
            for (uint8_t& s : bytes[k]) s = draws.Byte(draws.random() % 8 ? high : !high);
            for (int16_t& s : words[k]) s = draws.Word(draws.random() % 8 ? high : !high);
            gains[k] = draws.Gain();
        }
        const StereoGain* const unityThenGains[] = {nullptr, gains.data()};
        for (const StereoGain* given : unityThenGains) {
            const std::string what =
                "count " + std::to_string(c.count) + ", length " + std::to_string(c.length) + (given ? ", gains" : "");
            std::vector<uint8_t> mixedBytes(c.length);
            sonomerge::MixManySourcesWith(GetParam(), mixedBytes.data(), BytesOf(bytes).data(), given, c.count,
                                          c.length);
            EXPECT_EQ(mixedBytes, PlainBytes(bytes, given, c.length)) << what;
            std::vector<int16_t> mixedWords(c.length);
            sonomerge::MixManySources16With(GetParam(), mixedWords.data(), BytesOf(words).data(), given, c.count,
                                            c.length);
            EXPECT_EQ(mixedWords, PlainWords(words, given, c.length)) << what;
        }
    }
}

// Up to eight, the same bytes as the kernels: a play's bytes do not depend on how many others sound.
TEST_P(ManySources, UpToEightGiveTheKernelsBytes) {
    Draws draws;
    for (int count = 1; count <= sonomerge::MixKernelSources; ++count) {
        std::vector<std::vector<uint8_t>> sources(static_cast<size_t>(count), std::vector<uint8_t>(Length));
        std::vector<StereoGain> gains(static_cast<size_t>(count));
        for (size_t k = 0; k < sources.size(); ++k) {
            for (uint8_t& s : sources[k]) s = draws.Byte(draws.Side());
            gains[k] = draws.Gain();
        }
        std::vector<uint8_t> many(Length), kernel(Length);
        sonomerge::MixManySourcesWith(GetParam(), many.data(), BytesOf(sources).data(), gains.data(), count, Length);
        sonomerge::MixWithGains(kernel.data(), BytesOf(sources).data(), gains.data(), count, Length);
        ASSERT_EQ(many, kernel) << "count " << count;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ManySources, ::testing::ValuesIn(sonomerge::AllMixInstructions),
                         [](const auto& info) {
                             std::string name = sonomerge::NameOf(info.param);
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

}  // namespace
