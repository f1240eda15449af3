#include "mix_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace sonomerge {
void PrintTo(MixInstructions set, std::ostream* os) { *os << NameOf(set); }
}  // namespace sonomerge

namespace {

using Bytes = std::vector<uint8_t>;

// The definition itself, one byte at a time.
Bytes ReferenceMix(const std::vector<Bytes>& sources, size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) {
        int sum = 128;
        for (const Bytes& source : sources) sum += int(source[i]) - 128;
        out[i] = uint8_t(std::clamp(sum, 0, 255));
    }
    return out;
}

// Mixes n bytes into a target of targetSize bytes that starts out as 0x55.
Bytes Mix(const std::vector<Bytes>& sources, size_t n, size_t targetSize = 0) {
    std::vector<const uint8_t*> pointers;
    for (const Bytes& source : sources) pointers.push_back(source.data());
    Bytes out(std::max(n, targetSize), 0x55);
    sonomerge::MixSamples(out.data(), pointers.data(), int(pointers.size()), n);
    return out;
}

struct KernelCase {
    const char* name;
    std::vector<uint8_t> values;  // one constant source per value
    uint8_t expected;
};

void PrintTo(const KernelCase& c, std::ostream* os) { *os << c.name; }

class MixSamplesValues : public ::testing::TestWithParam<KernelCase> {};

TEST_P(MixSamplesValues, SumsDistancesFromSilenceAndClampsOnce) {
    std::vector<Bytes> sources;
    for (uint8_t value : GetParam().values) sources.emplace_back(1000, value);
    EXPECT_EQ(Mix(sources, 1000), Bytes(1000, GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, MixSamplesValues,
                         ::testing::Values(KernelCase{"two_full_scale", {255, 255}, 255},
                                           KernelCase{"two_at_zero", {0, 0}, 0},
                                           KernelCase{"two_hundred_and_one_hundred", {200, 100}, 172},
                                           KernelCase{"eight_at_full_scale", std::vector<uint8_t>(8, 255), 255},
                                           KernelCase{"eight_at_zero", std::vector<uint8_t>(8, 0), 0},
                                           KernelCase{"clamped_only_at_the_end", {228, 228, 28}, 228},
                                           KernelCase{"cancelling", {255, 1}, 128}),
                         [](const auto& info) { return info.param.name; });

TEST(MixSamples, SingleSourceIsCopied) {
    Bytes source(777);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 31);
    EXPECT_EQ(Mix({source}, source.size()), source);
}

TEST(MixSamples, LeavesBytesBeyondTheCountAlone) {
    Bytes out = Mix({Bytes(300, 10), Bytes(300, 20)}, 257, 300);
    EXPECT_EQ(out[256], 0);  // 128 + (10 - 128) + (20 - 128) clamps to 0
    EXPECT_EQ(out[257], 0x55);
}

// Sources and target at random places in buffers of their own, so that every alignment and
// tail length is met, with bytes drawn mostly from the extremes so that clamping is frequent.
// The target's neighbours must come through untouched.
TEST(MixSamples, MatchesTheByteByByteDefinitionAtAnyAlignmentAndLength) {
    constexpr size_t Slack = 64;
    std::mt19937 random(20261219);
    auto sampleByte = [&] {
        const uint32_t choice = random() % 4;
        return choice == 0 ? uint8_t(0) : choice == 1 ? uint8_t(255) : uint8_t(random());
    };
    for (int round = 0; round < 2000; ++round) {
        const int count = 1 + int(random() % 8);
        const size_t n = round < 100 ? size_t(round) : random() % 4097;
        std::vector<Bytes> buffers(size_t(count), Bytes(n + Slack));
        std::vector<Bytes> sources;
        std::vector<const uint8_t*> pointers;
        for (Bytes& buffer : buffers) {
            for (uint8_t& byte : buffer) byte = sampleByte();
            const size_t offset = random() % Slack;
            pointers.push_back(buffer.data() + offset);
            sources.emplace_back(buffer.begin() + ptrdiff_t(offset), buffer.begin() + ptrdiff_t(offset + n));
        }
        const size_t targetOffset = 1 + random() % (Slack - 1);
        Bytes target(n + Slack + 1, 0x55);
        sonomerge::MixSamples(target.data() + targetOffset, pointers.data(), count, n);

        Bytes expected(n + Slack + 1, 0x55);
        const Bytes mixed = ReferenceMix(sources, n);
        std::copy(mixed.begin(), mixed.end(), expected.begin() + ptrdiff_t(targetOffset));
        ASSERT_EQ(target, expected) << "count " << count << ", length " << n << ", target offset " << targetOffset;
    }
}

// Each instruction set's mixer against the definition on every length from 1 to 5,000 and
// every count from 2 to 8, the sources at random places; the bytes around the target must
// come through untouched. Sets the CPU does not run are skipped.
class EachInstructionSet : public ::testing::TestWithParam<sonomerge::MixInstructions> {};

TEST_P(EachInstructionSet, MatchesTheDefinitionOnEveryLengthAndCount) {
    const sonomerge::MixInstructions set = GetParam();
    if (!sonomerge::CpuRuns(set)) GTEST_SKIP() << "this CPU has no " << sonomerge::NameOf(set);
    constexpr size_t MaxLength = 5000;
    constexpr size_t Slack = 64;
    constexpr size_t LengthsPerPlacement = 50;
    std::mt19937 random(20261220);
    auto sampleByte = [&] {
        const uint32_t choice = random() % 4;
        return choice == 0 ? uint8_t(0) : choice == 1 ? uint8_t(255) : uint8_t(random());
    };
    std::vector<Bytes> buffers(8, Bytes(MaxLength + Slack));
    Bytes target(MaxLength + 2 * Slack);
    for (int count = 2; count <= 8; ++count) {
        for (size_t first = 1; first <= MaxLength; first += LengthsPerPlacement) {
            // A placement of sources and target, its full-length mix computed once, and every
            // length of this run of lengths checked against a prefix of it.
            std::vector<Bytes> sources;
            std::vector<const uint8_t*> pointers;
            for (int k = 0; k < count; ++k) {
                Bytes& buffer = buffers[size_t(k)];
                for (uint8_t& byte : buffer) byte = sampleByte();
                const size_t offset = random() % Slack;
                pointers.push_back(buffer.data() + offset);
                sources.emplace_back(buffer.begin() + ptrdiff_t(offset),
                                     buffer.begin() + ptrdiff_t(offset + MaxLength));
            }
            const Bytes expected = ReferenceMix(sources, MaxLength);
            const size_t targetOffset = random() % Slack;
            for (size_t n = first; n < first + LengthsPerPlacement && n <= MaxLength; ++n) {
                std::fill(target.begin(), target.end(), 0x55);
                uint8_t* place = target.data() + targetOffset;
                sonomerge::MixSeveralSourcesWith(set, place, pointers.data(), count, n);
                const bool before = std::all_of(target.data(), place, [](uint8_t b) { return b == 0x55; });
                const bool after =
                    std::all_of(place + n, target.data() + target.size(), [](uint8_t b) { return b == 0x55; });
                ASSERT_TRUE(std::equal(place, place + n, expected.begin()) && before && after)
                    << sonomerge::NameOf(set) << ", count " << count << ", length " << n << ", target offset "
                    << targetOffset;
            }
        }
    }
}

// Many sources whose sum lies at or near either end of the clamp, split between the sources in
// many ways: one byte per sum and split, so that every rounding of the averages is met.
TEST_P(EachInstructionSet, ClampsExactlyAtTheEdgesWithManySources) {
    const sonomerge::MixInstructions set = GetParam();
    if (!sonomerge::CpuRuns(set)) GTEST_SKIP() << "this CPU has no " << sonomerge::NameOf(set);
    constexpr size_t Splits = 64;
    std::mt19937 random(20261221);
    for (int count = 5; count <= 8; ++count) {
        for (int distance : {-40, -1, 0, 1, 40, 215, 254, 255, 256, 257, 300}) {
            // Σ s = 128 + distance + 128 (count − 1) − 128, spread at random over the sources.
            const int total = distance + 128 * (count - 1);
            std::vector<Bytes> sources(size_t(count), Bytes(Splits, 0));
            for (size_t i = 0; i < Splits; ++i) {
                int left = total;
                for (int k = 0; k < count; ++k) {
                    const int rest = count - 1 - k;
                    const int low = std::max(0, left - 255 * rest), high = std::min(255, left);
                    const int byte = k == count - 1 ? left : low + int(random() % uint32_t(high - low + 1));
                    sources[size_t(k)][i] = uint8_t(byte);
                    left -= byte;
                }
            }
            std::vector<const uint8_t*> pointers;
            for (const Bytes& source : sources) pointers.push_back(source.data());
            Bytes out(Splits);
            sonomerge::MixSeveralSourcesWith(set, out.data(), pointers.data(), count, Splits);
            ASSERT_EQ(out, ReferenceMix(sources, Splits))
                << sonomerge::NameOf(set) << ", count " << count << ", distance " << distance;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EachInstructionSet, ::testing::ValuesIn(sonomerge::AllMixInstructions),
                         [](const auto& info) {
                             std::string name = sonomerge::NameOf(info.param);
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

// The mixer in use is the widest the CPU runs.
TEST(MixSamples, TakesTheWidestInstructionSetTheCpuRuns) {
    const sonomerge::MixInstructions widest = sonomerge::WidestMixInstructions();
    EXPECT_TRUE(sonomerge::CpuRuns(widest));
    for (sonomerge::MixInstructions set : sonomerge::AllMixInstructions) {
        if (set > widest) {
            EXPECT_FALSE(sonomerge::CpuRuns(set)) << sonomerge::NameOf(set);
        }
    }
}

}  // namespace
