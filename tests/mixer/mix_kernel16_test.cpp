/*
 * Checks the 16-bit mixers by comparing what they write with a plain sum of the sources, clamped
 * once to the int16_t range. Constant sources with known results and a single source go through
 * MixSamples16 by way of Mix. The randomized test calls MixSeveralSources16With for one
 * instruction set at a time and takes its expected samples from ReferenceMix. Its generator has a
 * fixed seed, so a failure comes back with the same data.
 */
#include "mix_kernel16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<int16_t>;

// The definition itself, one sample at a time.
Samples ReferenceMix(const std::vector<Samples>& sources, size_t n) {
    Samples out(n);
    for (size_t i = 0; i < n; ++i) {
        // The sum is kept in an int and clamped after the last source. Clamping at each step would
        // turn 30000 + 30000 - 30000 into 32767 - 30000 = 2767 instead of 30000.
        int sum = 0;
        for (const Samples& source : sources) sum += source[i];
        out[i] = int16_t(std::clamp(sum, -32768, 32767));
    }
    return out;
}

// Only pointers are handed to the mixer, so each source must hold at least n samples.
Samples Mix(const std::vector<Samples>& sources, size_t n) {
    std::vector<const int16_t*> pointers;
    for (const Samples& source : sources) pointers.push_back(source.data());
    // The filler is not zero, so a sample left unwritten cannot pass for a mixed 0, which the
    // cancelling case expects.
    Samples out(n, 0x5555);
    sonomerge::MixSamples16(out.data(), pointers.data(), int(pointers.size()), n);
    return out;
}

struct KernelCase {
    const char* name;
    std::vector<int16_t> values;  // one constant source per value
    int16_t expected;
};

// GoogleTest finds this by argument lookup and shows the case's name in its messages instead of
// the struct's raw bytes.
void PrintTo(const KernelCase& c, std::ostream* os) { *os << c.name; }

class MixSamples16Values : public ::testing::TestWithParam<KernelCase> {};

TEST_P(MixSamples16Values, SumsAndClampsOnce) {
    std::vector<Samples> sources;
    // 1000 is no multiple of 16, so a mixer that takes 16 or more samples at a time has a
    // remainder to finish here.
    for (int16_t value : GetParam().values) sources.emplace_back(1000, value);
    EXPECT_EQ(Mix(sources, 1000), Samples(1000, GetParam().expected));
}

// One past the top is 32767 + 1 = 32768, which must stay at 32767 where 16-bit wrapping would give
// -32768.
INSTANTIATE_TEST_SUITE_P(Cases, MixSamples16Values,
                         ::testing::Values(KernelCase{"two_at_the_top", {32767, 32767}, 32767},
                                           KernelCase{"two_at_the_bottom", {-32768, -32768}, -32768},
                                           KernelCase{"just_below_the_top", {32766, 1}, 32767},
                                           KernelCase{"one_past_the_top", {32767, 1}, 32767},
                                           KernelCase{"one_past_the_bottom", {-32768, -1}, -32768},
                                           KernelCase{"eight_at_the_top", std::vector<int16_t>(8, 32767), 32767},
                                           KernelCase{"eight_at_the_bottom", std::vector<int16_t>(8, -32768), -32768},
                                           KernelCase{"clamped_only_at_the_end", {30000, 30000, -30000}, 30000},
                                           KernelCase{"cancelling", {-32768, 32767, 1}, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(MixSamples16, SingleSourceIsCopied) {
    Samples source(777);
    // The product wraps to 16 bits and covers both signs. As 4099 is odd, all 777 values differ,
    // so a sample copied to the wrong place shows.
    for (size_t i = 0; i < source.size(); ++i) source[i] = int16_t(i * 4099);
    EXPECT_EQ(Mix({source}, source.size()), source);
}

// Each instruction set's mixer against the definition on every count from 2 to 8 and lengths up
// to a 4 KiB block of samples and more, sources and target at random places; the samples
// around the target must come through untouched. Sets the CPU does not run are skipped.
class EachInstructionSet16 : public ::testing::TestWithParam<sonomerge::MixInstructions> {};

TEST_P(EachInstructionSet16, MatchesTheDefinitionOnEveryCountAndManyLengths) {
    const sonomerge::MixInstructions set = GetParam();
    if (!sonomerge::CpuRuns(set)) GTEST_SKIP() << "this CPU has no " << sonomerge::NameOf(set);
    constexpr size_t MaxLength = 2600;
    constexpr size_t Slack = 32;
    std::mt19937 random(20261222);
    // Mostly the extremes, so that sums clamp often, and small values, where they do not.
    auto sample = [&] {
        const uint32_t choice = random() % 4;
        return choice == 0 ? int16_t(-32768) : choice == 1 ? int16_t(32767) : int16_t(random());
    };
    // The largest offset is 31 and the longest mix 2599 samples, so reads end by 2630 of a
    // buffer's 2632 samples, and at least 34 samples of the target remain behind the mix.
    std::vector<Samples> buffers(8, Samples(MaxLength + Slack));
    Samples target(MaxLength + 2 * Slack);
    for (int count = 2; count <= 8; ++count) {
        for (int round = 0; round < 60; ++round) {
            // The first 40 rounds take the lengths 0 to 39 in order, the empty mix included; the
            // other 20 draw a length below 2600.
            const size_t n = round < 40 ? size_t(round) : random() % MaxLength;
            std::vector<Samples> sources;
            std::vector<const int16_t*> pointers;
            for (int k = 0; k < count; ++k) {
                Samples& buffer = buffers[size_t(k)];
                for (int16_t& value : buffer) value = sample();
                const size_t offset = random() % Slack;
                pointers.push_back(buffer.data() + offset);
                // ReferenceMix indexes from 0, so it gets a copy of the same n samples that the
                // pointer above leads to.
                sources.emplace_back(buffer.begin() + ptrdiff_t(offset), buffer.begin() + ptrdiff_t(offset + n));
            }
            std::fill(target.begin(), target.end(), int16_t(0x5555));
            const size_t targetOffset = random() % Slack;
            int16_t* place = target.data() + targetOffset;
            sonomerge::MixSeveralSources16With(set, place, pointers.data(), count, n);
            // The whole target is compared, filler included, so a write before or behind the n
            // samples fails as a wrong sample does.
            Samples expected(target.size(), int16_t(0x5555));
            const Samples mixed = ReferenceMix(sources, n);
            std::copy(mixed.begin(), mixed.end(), expected.begin() + ptrdiff_t(targetOffset));
            ASSERT_EQ(target, expected) << sonomerge::NameOf(set) << ", count " << count << ", length " << n
                                        << ", target offset " << targetOffset;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EachInstructionSet16, ::testing::ValuesIn(sonomerge::AllMixInstructions),
                         [](const auto& info) {
                             std::string name = sonomerge::NameOf(info.param);
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name. The cast is needed because isalnum is undefined
                             // for a negative char.
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

}  // namespace
