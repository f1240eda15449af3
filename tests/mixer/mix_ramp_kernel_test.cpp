// The ramp mixers: with equal ends they are the gain mixers, byte for byte, wherever the stretch
// starts in its frames; a ramp mixed in two pieces is the ramp mixed whole; each frame takes one
// gain for both its samples, from the ramp's first gain on.
#include "mix_ramp_kernel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mix_gain_kernel.h"
#include "mix_many.h"

namespace {

using namespace sonomerge;

struct Layout {
    const char* name;
    int bits;
    int channels;
    bool startsOnRight;  // 8-bit stereo only: the stretch starts on a frame's second byte
};

const Layout layouts[] = {
    {"Bytes_Mono", 8, 1, false},  {"Bytes_Stereo", 8, 2, false},  {"Bytes_StereoFromTheRight", 8, 2, true},
    {"Words_Mono", 16, 1, false}, {"Words_Stereo", 16, 2, false},
};

// count sources of n random samples of the layout's size, each at its own gains (in mono both
// sides alike, as a mono session's are).
struct Sources {
    Sources(const Layout& layout, int count, size_t n, uint32_t seed)
        : bytes(count, std::vector<uint8_t>(n * layout.bits / 8)) {
        std::mt19937 random(seed);
        for (auto& source : bytes)
            for (uint8_t& byte : source) byte = uint8_t(random());
        for (int k = 0; k < count; ++k) {
            const auto left = uint16_t(random() % (UnityGain + 1)), right = uint16_t(random() % (UnityGain + 1));
            gains.push_back({left, layout.channels == 2 ? right : left});
            pointers.push_back(bytes[k].data());
            words.push_back(reinterpret_cast<const int16_t*>(bytes[k].data()));
        }
    }
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<StereoGain> gains;
    std::vector<const uint8_t*> pointers;
    std::vector<const int16_t*> words;
};

// The ramp mixer's output over n samples from the offset sample on, as bytes.
std::vector<uint8_t> Ramped(const Layout& layout, const Sources& sources, const std::vector<RampedGain>& gains,
                            size_t offset, size_t n) {
    const int count = int(gains.size());
    const RampLayout at{.channels = layout.channels, .startsOnRight = layout.startsOnRight != (offset % 2 == 1)};
    std::vector<uint8_t> out(n * layout.bits / 8);
    if (layout.bits == 8) {
        std::vector<const uint8_t*> from(sources.pointers);
        for (auto& p : from) p += offset;
        MixWithRamps(out.data(), from.data(), gains.data(), count, n, at);
    } else {
        std::vector<const int16_t*> from(sources.words);
        for (auto& p : from) p += offset;
        MixWithRamps(reinterpret_cast<int16_t*>(out.data()), from.data(), gains.data(), count, n, at);
    }
    return out;
}

class MixRampKernel : public ::testing::TestWithParam<Layout> {};

TEST_P(MixRampKernel, EqualEndsGiveTheGainMixersBytes) {
    const Layout& layout = GetParam();
    for (int count = 1; count <= 8; ++count) {
        for (const size_t n : {size_t(1), size_t(7), size_t(64), size_t(301)}) {
            const Sources sources(layout, count, n, uint32_t(count * 1000 + n));
            std::vector<RampedGain> ramps;
            std::vector<StereoGain> facing;
            for (const StereoGain& gain : sources.gains) {
                ramps.push_back({.from = gain, .to = gain, .step = 3, .steps = 17});
                facing.push_back(FacingFrom(gain, layout.startsOnRight));
            }
            std::vector<uint8_t> expected(n * layout.bits / 8);
            if (layout.bits == 8)
                MixWithGains(expected.data(), sources.pointers.data(), facing.data(), count, n);
            else
                MixWithGains(reinterpret_cast<int16_t*>(expected.data()), sources.words.data(), facing.data(), count,
                             n);
            EXPECT_EQ(Ramped(layout, sources, ramps, 0, n), expected) << count << " sources of " << n;
        }
    }
}

// Past the eight the kernels take, a ramp of equal ends gives the many-source mixers' bytes, with
// every sum exact before its clamp: at full scale too, where 64 products of 16-bit samples pass 32
// bits.
TEST_P(MixRampKernel, EqualEndsOfManySourcesGiveTheManySourceMixersBytes) {
    const Layout& layout = GetParam();
    constexpr size_t N = 301;
    for (const bool fullScale : {false, true}) {
        for (const int count : {9, 16, 33, 64}) {
            Sources sources(layout, count, N, uint32_t(count * 7 + fullScale));
            if (fullScale)
                for (size_t k = 0; k < sources.bytes.size(); ++k) {
                    for (size_t i = 0; i < sources.bytes[k].size(); ++i)
                        sources.bytes[k][i] = layout.bits == 8 || i % 2 ? 0x7F + 0x80 * (layout.bits == 8) : 0xFF;
                    sources.gains[k] = {UnityGain, UnityGain};
                }
            std::vector<RampedGain> ramps;
            std::vector<StereoGain> facing;
            for (const StereoGain& gain : sources.gains) {
                ramps.push_back({.from = gain, .to = gain, .step = 3, .steps = 17});
                facing.push_back(FacingFrom(gain, layout.startsOnRight));
            }
            std::vector<uint8_t> expected(N * layout.bits / 8);
            if (layout.bits == 8)
                MixManySources(expected.data(), sources.pointers.data(), facing.data(), count, N);
            else
                MixManySources16(reinterpret_cast<int16_t*>(expected.data()), sources.pointers.data(), facing.data(),
                                 count, N);
            EXPECT_EQ(Ramped(layout, sources, ramps, 0, N), expected)
                << count << " sources" << (fullScale ? " at full scale" : "");
        }
    }
}

// Split after an odd number of samples too: in 8-bit stereo the second piece starts inside a frame.
TEST_P(MixRampKernel, ARampMixedInTwoPiecesIsTheRampMixedWhole) {
    const Layout& layout = GetParam();
    constexpr size_t Frames = 90;
    const size_t n = Frames * layout.channels;
    const Sources sources(layout, 3, n, 7);
    const std::vector<RampedGain> whole{{.from = {UnityGain, 0}, .to = {0, UnityGain}, .step = 0, .steps = 80},
                                        {.from = {100, 4000}, .to = {3000, 17}, .step = 20, .steps = 200},
                                        {.from = {2048, 2048}, .to = {2048, 2048}}};
    const std::vector<uint8_t> expected = Ramped(layout, sources, whole, 0, n);
    for (const size_t split : {size_t(1), size_t(2), size_t(33), size_t(64), n - 1}) {
        if (layout.bits == 16 && layout.channels == 2 && split % 2) continue;  // words stay on whole frames
        const size_t firstFrames = (split + (layout.startsOnRight ? 1 : 0)) / layout.channels;
        std::vector<RampedGain> rest = whole;
        for (RampedGain& gain : rest) gain.step += int64_t(firstFrames);
        std::vector<uint8_t> pieces = Ramped(layout, sources, whole, 0, split);
        const std::vector<uint8_t> second = Ramped(layout, sources, rest, split, n - split);
        pieces.insert(pieces.end(), second.begin(), second.end());
        EXPECT_EQ(pieces, expected) << "split after " << split << " samples";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MixRampKernel, ::testing::ValuesIn(layouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Full-scale 16-bit samples at a gain falling from unity to silence over 8 frames of stereo: each
// frame's pair shares one gain, the first frame's is the ramp's first, and it falls every frame.
TEST(MixRampKernelSteps, EveryFrameTakesItsOwnGainForBothSides) {
    constexpr size_t Frames = 8;
    const std::vector<int16_t> loud(2 * Frames, 32767);
    const int16_t* sources[] = {loud.data()};
    const RampedGain falling{.from = {UnityGain, UnityGain}, .to = {0, 0}, .step = 0, .steps = Frames};
    std::vector<int16_t> out(2 * Frames);
    MixWithRamps(out.data(), sources, &falling, 1, out.size(), {.channels = 2});
    EXPECT_EQ(out[0], 32767);
    for (size_t f = 0; f < Frames; ++f) {
        EXPECT_EQ(out[2 * f], out[2 * f + 1]) << "frame " << f;
        if (f > 0) {
            EXPECT_LT(out[2 * f], out[2 * f - 2]) << "frame " << f;
        }
    }
    EXPECT_EQ(out[2 * Frames - 2], (32767 * (UnityGain / Frames) + UnityGain / 2) >> GainBits);
}

}  // namespace
