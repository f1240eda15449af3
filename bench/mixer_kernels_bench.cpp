// The byte mixer, its gain mixers and the block mixer beside memcpy, the machine's limit of reading
// the sources and writing the block, the bandwidth floor, SDL2's mixing chains and the plain rule.

#include <QCoreApplication>
#include <QTimer>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <immintrin.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_support.h"
#include "engine_probe.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"
#include "mix_gain_kernel.h"
#include "mix_kernel.h"
#include "mix_kernel16.h"
#include "mix_many.h"
#include "mix_ramp_kernel.h"
#include "platform/offline_audio.h"
#include "platform/riff_file.h"
#include "sonomerge/sonomerge.h"
#include "sonomerge/qt_event_loop.h"

namespace platform = sonomerge::platform;

namespace {

constexpr int MaxSources = 8;
constexpr size_t MaxBytes = 4096;

// Eight different noise sources and a target, as one stretch of a block sees them, each in
// buffers apart from the others. With 16-bit samples each holds MaxBytes samples.
struct Stretch {
    explicit Stretch(size_t bytesPerSample) : buffers(MaxSources + 1, MaxBytes * bytesPerSample) {
        for (int k = 0; k < MaxSources; ++k) {
            const bench::Bytes noise = bench::NoiseBytes(MaxBytes * bytesPerSample, uint32_t(k + 1));
            std::copy(noise.begin(), noise.end(), buffers[size_t(k)]);
            sources[k] = buffers[size_t(k)];
        }
        target = buffers[MaxSources];
    }
    bench::ApartBuffers buffers;
    const uint8_t* sources[MaxSources];
    uint8_t* target;
};

// One set for every byte benchmark, so that ours and the peers work on the very same addresses.
Stretch& Shared() {
    static Stretch stretch(1);
    return stretch;
}

// The same for 16-bit samples: twice the bytes for as many samples.
Stretch& SharedWide() {
    static Stretch stretch(2);
    return stretch;
}

const int16_t* const* SamplesOf(const Stretch& stretch) {
    return reinterpret_cast<const int16_t* const*>(stretch.sources);
}

void SetBytes(benchmark::State& state, size_t bytes) { state.SetBytesProcessed(int64_t(state.iterations() * bytes)); }

void BM_MixSamples(benchmark::State& state) {
    Stretch& stretch = Shared();
    const int count = int(state.range(0));
    const size_t n = size_t(state.range(1));
    for (auto _ : state) {
        sonomerge::MixSamples(stretch.target, stretch.sources, count, n);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

// The mixer built for one instruction set, where the CPU runs it.
void BM_MixSamplesWith(benchmark::State& state) {
    const auto set = sonomerge::MixInstructions(state.range(0));
    if (!sonomerge::CpuRuns(set)) {
        state.SkipWithError("the CPU lacks this instruction set");
        return;
    }
    Stretch& stretch = Shared();
    const int count = int(state.range(1));
    const size_t n = size_t(state.range(2));
    for (auto _ : state) {
        sonomerge::MixSeveralSourcesWith(set, stretch.target, stretch.sources, count, n);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

// The 16-bit mixer over a block of the given bytes (half as many samples).
void BM_MixSamples16(benchmark::State& state) {
    Stretch& stretch = SharedWide();
    const int count = int(state.range(0));
    const size_t bytes = size_t(state.range(1));
    for (auto _ : state) {
        sonomerge::MixSamples16(reinterpret_cast<int16_t*>(stretch.target), SamplesOf(stretch), count, bytes / 2);
        benchmark::ClobberMemory();
    }
    SetBytes(state, bytes);
}

void BM_MixSamples16With(benchmark::State& state) {
    const auto set = sonomerge::MixInstructions(state.range(0));
    if (!sonomerge::CpuRuns(set)) {
        state.SkipWithError("the CPU lacks this instruction set");
        return;
    }
    Stretch& stretch = SharedWide();
    const int count = int(state.range(1));
    const size_t bytes = size_t(state.range(2));
    for (auto _ : state) {
        sonomerge::MixSeveralSources16With(set, reinterpret_cast<int16_t*>(stretch.target), SamplesOf(stretch), count,
                                           bytes / 2);
        benchmark::ClobberMemory();
    }
    SetBytes(state, bytes);
}

void BM_Memcpy(benchmark::State& state) {
    Stretch& stretch = Shared();
    const size_t n = size_t(state.range(0));
    for (auto _ : state) {
        std::memcpy(stretch.target, stretch.sources[0], n);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

// What any mixer of these sources must do at least: read every source byte and write every
// target byte. One bitwise OR per source keeps the loop bound by the loads and stores; the
// compiler builds it for each instruction set and the widest the CPU runs is taken.
[[gnu::target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")]] void ReadAllWriteOnce(
    uint8_t* __restrict target, const uint8_t* const* sources, size_t n) {
    std::array<const uint8_t*, MaxSources> from;
    std::copy_n(sources, MaxSources, from.begin());
    for (size_t i = 0; i < n; ++i) {
        uint8_t all = 0;
        for (int k = 0; k < MaxSources; ++k) all |= from[size_t(k)][i];
        target[i] = all;
    }
}

void BandwidthFloor(benchmark::State& state, Stretch& stretch) {
    const size_t n = size_t(state.range(0));
    for (auto _ : state) {
        ReadAllWriteOnce(stretch.target, stretch.sources, n);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

void BM_BandwidthFloor(benchmark::State& state) { BandwidthFloor(state, Shared()); }
// The 16-bit mixer's floor: the same bytes read and written, on its own buffers.
void BM_BandwidthFloorS16(benchmark::State& state) { BandwidthFloor(state, SharedWide()); }

// The machine's limit: the eight sources read and the block written with the widest loads and
// stores the CPU has, combined by as few operations as the set allows (three-way ORs on
// AVX-512). n is a multiple of 64.
[[gnu::target("avx512bw")]] void ReadLimitAvx512(uint8_t* __restrict target, const uint8_t* const* sources, size_t n) {
    std::array<const uint8_t*, MaxSources> s;
    std::copy_n(sources, MaxSources, s.begin());
    constexpr int AnyOfThree = 0xFE;
    for (size_t i = 0; i < n; i += 64) {
        const __m512i first = _mm512_ternarylogic_epi32(_mm512_loadu_si512(s[0] + i), _mm512_loadu_si512(s[1] + i),
                                                        _mm512_loadu_si512(s[2] + i), AnyOfThree);
        const __m512i second = _mm512_ternarylogic_epi32(_mm512_loadu_si512(s[3] + i), _mm512_loadu_si512(s[4] + i),
                                                         _mm512_loadu_si512(s[5] + i), AnyOfThree);
        const __m512i rest =
            _mm512_ternarylogic_epi32(_mm512_loadu_si512(s[6] + i), _mm512_loadu_si512(s[7] + i), first, AnyOfThree);
        _mm512_storeu_si512(target + i, _mm512_or_si512(second, rest));
    }
}

[[gnu::target("avx2")]] inline __m256i Load256(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] void ReadLimitAvx2(uint8_t* __restrict target, const uint8_t* const* sources, size_t n) {
    std::array<const uint8_t*, MaxSources> s;
    std::copy_n(sources, MaxSources, s.begin());
    for (size_t i = 0; i < n; i += 32) {
        const __m256i low = _mm256_or_si256(_mm256_or_si256(Load256(s[0] + i), Load256(s[1] + i)),
                                            _mm256_or_si256(Load256(s[2] + i), Load256(s[3] + i)));
        const __m256i high = _mm256_or_si256(_mm256_or_si256(Load256(s[4] + i), Load256(s[5] + i)),
                                             _mm256_or_si256(Load256(s[6] + i), Load256(s[7] + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), _mm256_or_si256(low, high));
    }
}

using ReadLimit = void (*)(uint8_t*, const uint8_t* const*, size_t);

ReadLimit WidestReadLimit() {
    switch (sonomerge::WidestMixInstructions()) {
        case sonomerge::MixInstructions::Avx512bw:
        case sonomerge::MixInstructions::Avx512Gfni:
            return &ReadLimitAvx512;
        case sonomerge::MixInstructions::Avx2:
            return &ReadLimitAvx2;
        default:  // the floor's baseline build: 16-byte loads, as wide as SSE2 has
            return &ReadAllWriteOnce;
    }
}

void BM_ReadLimit(benchmark::State& state) {
    Stretch& stretch = Shared();
    const size_t n = size_t(state.range(0));
    const ReadLimit limit = WidestReadLimit();
    for (auto _ : state) {
        limit(stretch.target, stretch.sources, n);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

// The way SDL_mixer builds a block: silence, then each source mixed in at full volume. In
// 8-bit unsigned samples, like ours, or in 16-bit signed ones, as its users mostly ask for:
// the same number of samples, twice the bytes.
void SdlMixChain(benchmark::State& state, SDL_AudioFormat format) {
    const bool wide = format == AUDIO_S16SYS;
    Stretch& stretch = wide ? SharedWide() : Shared();
    const int count = int(state.range(0));
    const size_t samples = size_t(state.range(1));
    const uint32_t bytes = uint32_t(samples * (wide ? 2 : 1));
    for (auto _ : state) {
        std::memset(stretch.target, wide ? 0 : 128, bytes);
        for (int k = 0; k < count; ++k)
            SDL_MixAudioFormat(stretch.target, stretch.sources[k], format, bytes, SDL_MIX_MAXVOLUME);
        benchmark::ClobberMemory();
    }
    SetBytes(state, samples);
}

void BM_SdlMixChain(benchmark::State& state) { SdlMixChain(state, AUDIO_U8); }
void BM_SdlMixChainS16(benchmark::State& state) { SdlMixChain(state, AUDIO_S16SYS); }

// The rule written down plainly, in int, one source at a time over all bytes, so that the
// compiler may vectorise each pass; inlined into one function per instruction set, as the
// mixer is built for each.
// The restricted pointers tell the compiler that a source never overlaps the sums (bytes may
// alias an int), without which it leaves the passes unvectorised; so does GCC's fusing of two
// passes into one loop, switched off for this file.
[[gnu::always_inline]] inline void AddDistances(int* __restrict sum, const uint8_t* __restrict source, size_t n) {
    for (size_t i = 0; i < n; ++i) sum[i] += int(source[i]) - 128;
}

[[gnu::always_inline]] inline void PlainRule(uint8_t* __restrict target, const uint8_t* const* sources, int count,
                                             size_t n) {
    std::array<int, MaxBytes> sum;
    std::fill_n(sum.begin(), n, 128);
    for (int k = 0; k < count; ++k) AddDistances(sum.data(), sources[k], n);
    for (size_t i = 0; i < n; ++i) target[i] = uint8_t(std::clamp(sum[i], 0, 255));
}

void PlainRuleSse2(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    PlainRule(target, sources, count, n);
}
[[gnu::target("avx2")]] void PlainRuleAvx2(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    PlainRule(target, sources, count, n);
}
[[gnu::target("avx512bw")]] void PlainRuleAvx512(uint8_t* target, const uint8_t* const* sources, int count, size_t n) {
    PlainRule(target, sources, count, n);
}

void RunPlainRule(benchmark::State& state, sonomerge::MixInstructions set, int count, size_t n) {
    if (!sonomerge::CpuRuns(set)) {
        state.SkipWithError("the CPU lacks this instruction set");
        return;
    }
    auto* rule = set >= sonomerge::MixInstructions::Avx512bw ? &PlainRuleAvx512
                 : set == sonomerge::MixInstructions::Avx2   ? &PlainRuleAvx2
                                                             : &PlainRuleSse2;
    Stretch& stretch = Shared();
    for (auto _ : state) {
        rule(stretch.target, stretch.sources, count, n);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

// Built for the set the mixer takes on this CPU.
void BM_ScalarRule(benchmark::State& state) {
    RunPlainRule(state, sonomerge::WidestMixInstructions(), int(state.range(0)), size_t(state.range(1)));
}

void BM_ScalarRuleWith(benchmark::State& state) {
    RunPlainRule(state, sonomerge::MixInstructions(state.range(0)), int(state.range(1)), size_t(state.range(2)));
}

void SizesBySources(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> counts) {
    b->ArgNames({"sources", "bytes"});
    for (int64_t count : counts)
        for (int64_t bytes : {512, 2048, 4096}) b->Args({count, bytes});
}

BENCHMARK(BM_MixSamples)->Apply([](auto* b) { SizesBySources(b, {1, 2, 4, 8}); });
BENCHMARK(BM_MixSamplesWith)->Apply([](auto* b) {
    b->ArgNames({"set", "sources", "bytes"});
    for (sonomerge::MixInstructions set : sonomerge::AllMixInstructions) b->Args({int64_t(set), 8, 4096});
});
BENCHMARK(BM_MixSamples16)->Apply([](auto* b) { SizesBySources(b, {1, 2, 4, 8}); });
BENCHMARK(BM_MixSamples16With)->Apply([](auto* b) {
    b->ArgNames({"set", "sources", "bytes"});
    for (sonomerge::MixInstructions set : sonomerge::AllMixInstructions) b->Args({int64_t(set), 8, 4096});
});
BENCHMARK(BM_Memcpy)->ArgName("bytes")->Arg(512)->Arg(2048)->Arg(4096);
BENCHMARK(BM_BandwidthFloor)->ArgName("bytes")->Arg(512)->Arg(2048)->Arg(4096);
BENCHMARK(BM_BandwidthFloorS16)->ArgName("bytes")->Arg(512)->Arg(2048)->Arg(4096);
BENCHMARK(BM_ReadLimit)->ArgName("bytes")->Arg(512)->Arg(2048)->Arg(4096);
BENCHMARK(BM_SdlMixChain)->Apply([](auto* b) { SizesBySources(b, {2, 4, 8}); });
BENCHMARK(BM_SdlMixChainS16)->Apply([](auto* b) { SizesBySources(b, {2, 4, 8}); });
BENCHMARK(BM_ScalarRule)->Apply([](auto* b) { SizesBySources(b, {2, 4, 8}); });
BENCHMARK(BM_ScalarRuleWith)->Apply([](auto* b) {
    b->ArgNames({"set", "sources", "bytes"});
    for (sonomerge::MixInstructions set : sonomerge::AllMixInstructions) b->Args({int64_t(set), 8, 4096});
});

// Plays with a voice: each source at a volume of its own (both sides alike), or panned (the
// sides apart), as the block mixer hands them to the gain mixer.
enum class Voices { Volume, Pan };

const sonomerge::StereoGain* GainsOf(Voices voices) {
    static const sonomerge::StereoGain volumes[MaxSources] = {{2048, 2048}, {3000, 3000}, {1229, 1229}, {4095, 4095},
                                                              {512, 512},   {3500, 3500}, {2600, 2600}, {100, 100}};
    static const sonomerge::StereoGain pans[MaxSources] = {{4096, 2048}, {1024, 4096}, {4096, 0}, {0, 4096},
                                                           {4096, 3000}, {2000, 4096}, {4096, 1}, {3333, 4096}};
    return voices == Voices::Volume ? volumes : pans;
}

// Times mix on the shared stretch, n bytes a call; skipped where the CPU lacks the set.
template <class Mix>
void OnTheStretch(benchmark::State& state, sonomerge::MixInstructions set, size_t n, Mix&& mix) {
    if (!sonomerge::CpuRuns(set)) return state.SkipWithError("the CPU lacks this instruction set");
    Stretch& stretch = Shared();
    for (auto _ : state) {
        mix(stretch.target, stretch.sources);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

void BM_MixWithGains(benchmark::State& state) {
    const sonomerge::StereoGain* gains = GainsOf(Voices(state.range(0)));
    const int count = int(state.range(1));
    const size_t n = size_t(state.range(2));
    OnTheStretch(state, sonomerge::WidestMixInstructions(), n, [&](uint8_t* target, const uint8_t* const* sources) {
        sonomerge::MixWithGains(target, sources, gains, count, n);
    });
}

void BM_MixWithGainsWith(benchmark::State& state) {
    const auto set = sonomerge::MixInstructions(state.range(0));
    OnTheStretch(state, set, MaxBytes, [&](uint8_t* target, const uint8_t* const* sources) {
        sonomerge::MixWithGainsWith(set, target, sources, GainsOf(Voices::Pan), MaxSources, MaxBytes);
    });
}

// The 16-bit gain mixer, on as many samples as the byte rows (twice the bytes).
void BM_MixWithGainsS16(benchmark::State& state) {
    static Stretch wideStretch(2);
    const auto* sources = reinterpret_cast<const int16_t* const*>(wideStretch.sources);
    auto* target = reinterpret_cast<int16_t*>(wideStretch.target);
    const int count = int(state.range(0));
    const size_t samples = size_t(state.range(1));
    for (auto _ : state) {
        sonomerge::MixWithGains(target, sources, GainsOf(Voices::Pan), count, samples);
        benchmark::ClobberMemory();
    }
    SetBytes(state, samples);
}

BENCHMARK(BM_MixWithGains)->Apply([](auto* b) {
    b->ArgNames({"voices", "sources", "bytes"});
    for (Voices voices : {Voices::Volume, Voices::Pan}) {
        for (int64_t count : {1, 2, 4}) b->Args({int64_t(voices), count, 4096});
        for (int64_t bytes : {512, 2048, 4096}) b->Args({int64_t(voices), 8, bytes});
    }
});
BENCHMARK(BM_MixWithGainsWith)->Apply([](auto* b) {
    b->ArgNames({"set", "sources", "bytes"});
    for (sonomerge::MixInstructions set : sonomerge::AllMixInstructions) b->Args({int64_t(set), 8, 4096});
});
BENCHMARK(BM_MixWithGainsS16)->Apply([](auto* b) { SizesBySources(b, {8}); });

// A stretch inside a ramp, 8-bit stereo: every source's gain moving from its pan to its volume,
// beside BM_MixWithGains of the same sources at fixed gains. Ramps last a few milliseconds (5 ms
// at 44.1 kHz stereo is 441 bytes), so the ramp mixer works one sample at a time.
void BM_MixWithRamps(benchmark::State& state) {
    const int count = int(state.range(0));
    const size_t n = size_t(state.range(1));
    sonomerge::RampedGain ramps[MaxSources];
    for (int k = 0; k < count; ++k)
        ramps[k] = {.from = GainsOf(Voices::Pan)[k], .to = GainsOf(Voices::Volume)[k], .step = 0, .steps = int64_t(n)};
    OnTheStretch(state, sonomerge::MixInstructions::Sse2, n, [&](uint8_t* target, const uint8_t* const* sources) {
        sonomerge::MixWithRamps(target, sources, ramps, count, n, {.channels = 2});
    });
}
BENCHMARK(BM_MixWithRamps)->Apply([](auto* b) { SizesBySources(b, {1, 8}); });

// Many plays at once: eight through the kernels, more in groups summed wide and clamped once,
// as a block sees them. Items are source samples, so that items per second is the speed per
// source, to set against eight's.
constexpr int MostSources = 64;
constexpr size_t ManySamples = 2048;

struct ManyStretch {
    ManyStretch() : buffers(MostSources + 1, ManySamples * sizeof(int16_t)) {
        for (int k = 0; k < MostSources; ++k) {
            const bench::Bytes noise = bench::NoiseBytes(ManySamples * sizeof(int16_t), uint32_t(k + 1));
            std::copy(noise.begin(), noise.end(), buffers[size_t(k)]);
            sources[k] = buffers[size_t(k)];
            gains[k] = {uint16_t(1000 + 40 * k), uint16_t(3000 - 30 * k)};
        }
        target = buffers[MostSources];
    }
    bench::ApartBuffers buffers;
    const uint8_t* sources[MostSources];
    sonomerge::StereoGain gains[MostSources];
    uint8_t* target;
};

enum class ManyKind { Bytes, BytesWithGains, Words, WordsWithGains };

void BM_MixManySources(benchmark::State& state) {
    static ManyStretch stretch;
    const auto kind = ManyKind(state.range(0));
    const int count = int(state.range(1));
    const bool gains = kind == ManyKind::BytesWithGains || kind == ManyKind::WordsWithGains;
    const sonomerge::StereoGain* given = gains ? stretch.gains : nullptr;
    const auto* words = reinterpret_cast<const int16_t* const*>(stretch.sources);
    auto* wordTarget = reinterpret_cast<int16_t*>(stretch.target);
    for (auto _ : state) {
        if (kind == ManyKind::Bytes || kind == ManyKind::BytesWithGains) {
            if (count > sonomerge::MixKernelSources)
                sonomerge::MixManySources(stretch.target, stretch.sources, given, count, ManySamples);
            else if (gains)
                sonomerge::MixWithGains(stretch.target, stretch.sources, given, count, ManySamples);
            else
                sonomerge::MixSamples(stretch.target, stretch.sources, count, ManySamples);
        } else {
            if (count > sonomerge::MixKernelSources)
                sonomerge::MixManySources16(wordTarget, stretch.sources, given, count, ManySamples);
            else if (gains)
                sonomerge::MixWithGains(wordTarget, words, given, count, ManySamples);
            else
                sonomerge::MixSamples16(wordTarget, words, count, ManySamples);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count * int64_t(ManySamples));
}

BENCHMARK(BM_MixManySources)->Apply([](auto* b) {
    b->ArgNames({"kind", "sources"});
    for (ManyKind kind : {ManyKind::Bytes, ManyKind::BytesWithGains, ManyKind::Words, ManyKind::WordsWithGains})
        for (int64_t count : {8, 16, 32, 64}) b->Args({int64_t(kind), count});
});

// The first processor's vendor, family, model and name, as /proc/cpuinfo gives them, so that the
// table's causes speak of the CPU that ran these rows.
std::string CpuFields() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string fields;
    for (std::string line; std::getline(cpuinfo, line) && !line.empty();) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        if (key != "vendor_id" && key != "cpu family" && key != "model" && key != "model name") continue;
        fields += key + "=" + line.substr(std::min(line.size(), colon + 2)) + ";";
    }
    return fields;
}

// The set the mixer takes and the CPU, for the table's rows.
const bool namedInstructions = [] {
    benchmark::AddCustomContext("mix_instructions", sonomerge::NameOf(sonomerge::WidestMixInstructions()));
    benchmark::AddCustomContext("cpu_fields", CpuFields());
    return true;
}();

// A session with 4,096-byte blocks and eight endless plays of different lengths, so that
// each block is cut at the points where waves start over; on the offline device, or on SDL's
// disk driver writing to /dev/null as fast as its audio thread can.
class EightPlays {
public:
    enum class Device { Offline, SdlAudioThread };

    explicit EightPlays(Device device) : device_(device) {
        folder_.write("SONOMERGE.INI", "[default]\nWaveBlockLen=4096\n");
        setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
        if (device_ == Device::Offline) {
            platform::offline::install();
        } else {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
            setenv("SDL_DISKAUDIODELAY", "0", 1);
        }
        session_ = sonomerge::SonomergeInit(nullptr);
        sonomerge::SonomergeActivate(session_, true);
        sonomerge::SonomergeOpenChannel(session_, 0, sonomerge::ChannelAll);
        for (int channel = 0; channel < MaxSources; ++channel) {
            waves_[channel] = Load(bench::NoiseBytes(5000 + 1371 * size_t(channel), uint32_t(channel + 10)));
            sonomerge::MixPlayParams params;
            params.session = session_;
            params.channel = channel;
            params.wave = waves_[channel];
            params.loops = sonomerge::LoopForever;
            sonomerge::SonomergePlay(&params);
        }
        start_ = session_->Clock().MixPosition();
    }
    ~EightPlays() {
        for (sonomerge::MixWave* wave : waves_) sonomerge::SonomergeFreeWave(session_, wave);
        sonomerge::SonomergeEndSession(session_);
        if (device_ == Device::Offline) platform::offline::uninstall();
    }

    sonomerge::MixSession& Session() const { return *session_; }
    int32_t BlockLength() const { return session_->Blocks().BlockLength(); }
    const sonomerge::MixWave& Wave(int channel) const { return *waves_[channel]; }
    int32_t MixPosition() const { return session_->Clock().MixPosition(); }
    // Back to where the plays all sound, long before the stream position could run out.
    void Rewind() { sonomerge::EngineProbe::MixPosition(*session_) = start_; }

private:
    sonomerge::MixWave* Load(const bench::Bytes& samples) {
        const bench::Bytes image = testing_support::WavImage({1, 11025, 8}, samples);
        platform::MMIOINFO info;
        info.fccIOProc = platform::FOURCC_MEM;
        info.pchBuffer = image.data();
        info.cchBuffer = int32_t(image.size());
        return sonomerge::SonomergeOpenWave(session_, &info, nullptr, sonomerge::OpenFromMemory);
    }

    Device device_;
    testing_support::TempFolder folder_;
    sonomerge::hMixSession session_ = nullptr;
    sonomerge::MixWave* waves_[MaxSources] = {};
    int32_t start_ = 0;
};

// Blocks mixed without writing; with gains, each play at its own.
void MixBlocks(benchmark::State& state, const sonomerge::StereoGain* gains) {
    EightPlays plays(EightPlays::Device::Offline);
    if (plays.BlockLength() != int32_t(MaxBytes)) state.SkipWithError("the session did not take 4,096-byte blocks");
    if (gains)
        for (int channel = 0; channel < MaxSources; ++channel)
            sonomerge::EngineProbe::Queue(plays.Session(), channel)->gain = gains[channel];
    auto block = std::make_unique<sonomerge::WaveBlock>();
    int64_t blocks = 0;
    for (auto _ : state) {
        if (++blocks % 1024 == 0) plays.Rewind();
        benchmark::DoNotOptimize(plays.Session().MixNextBlock(block.get(), false));
        benchmark::ClobberMemory();
    }
    SetBytes(state, MaxBytes);
}

void BM_MixNextBlock(benchmark::State& state) { MixBlocks(state, nullptr); }
BENCHMARK(BM_MixNextBlock);

// The same blocks with every play at a volume of its own, or panned.
void BM_MixNextBlockWithGains(benchmark::State& state) { MixBlocks(state, GainsOf(Voices(state.range(0)))); }
BENCHMARK(BM_MixNextBlockWithGains)->ArgName("voices")->Arg(int64_t(Voices::Volume))->Arg(int64_t(Voices::Pan));

// The peers of MixNextBlock read what it reads: 4,096 bytes of each of the same eight waves,
// walking through them block by block as the plays do, into a block of the same kind, in one
// uncut call each.
template <class Peer>
void OverTheEightWaves(benchmark::State& state, Peer&& peer) {
    EightPlays plays(EightPlays::Device::Offline);
    auto block = std::make_unique<sonomerge::WaveBlock>();
    std::array<const uint8_t*, MaxSources> sources;
    std::array<size_t, MaxSources> offsets = {};
    for (auto _ : state) {
        for (int k = 0; k < MaxSources; ++k) {
            const platform::WaveHeader& wave = plays.Wave(k).header;
            sources[size_t(k)] = wave.data + offsets[size_t(k)];
            offsets[size_t(k)] += MaxBytes;
            if (offsets[size_t(k)] + MaxBytes > wave.bufferLength) offsets[size_t(k)] = 0;
        }
        peer(block->samples, sources.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, MaxBytes);
}

void BM_MixSamplesOverTheEightWaves(benchmark::State& state) {
    OverTheEightWaves(state, [](uint8_t* target, const uint8_t* const* sources) {
        sonomerge::MixSamples(target, sources, MaxSources, MaxBytes);
    });
}
BENCHMARK(BM_MixSamplesOverTheEightWaves);

void BM_ReadLimitOverTheEightWaves(benchmark::State& state) {
    const ReadLimit limit = WidestReadLimit();
    OverTheEightWaves(state,
                      [limit](uint8_t* target, const uint8_t* const* sources) { limit(target, sources, MaxBytes); });
}
BENCHMARK(BM_ReadLimitOverTheEightWaves);

// The path the program runs: each block written to the SDL stream, played out by its callback
// on SDL's audio thread, announced done and refilled in the message handling, which a Qt event
// loop waits for. One iteration is one more block mixed and written; its CPU time is that of
// the program's thread (the audio thread's pace is the disk driver's, not ours).
void BM_MixNextBlockThroughTheDevice(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_mixer_kernels";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    sonomerge::DeliverMessagesInQtEventLoop();
    std::unique_ptr<EightPlays> plays;
    try {
        plays = std::make_unique<EightPlays>(EightPlays::Device::SdlAudioThread);
    } catch (const sonomerge::ESonomergeError& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (plays->BlockLength() != int32_t(MaxBytes)) state.SkipWithError("the session did not take 4,096-byte blocks");
    // Wakes the loop now and then, so that a stream that has stopped is noticed.
    QTimer watch;
    watch.start(100);
    int64_t mixed = 0;
    int64_t counted = 0;
    int32_t last = plays->MixPosition();
    for (auto _ : state) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (counted == mixed) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            mixed += (plays->MixPosition() - last) / plays->BlockLength();
            last = plays->MixPosition();
            if (std::chrono::steady_clock::now() > deadline) {
                state.SkipWithError("the stream stopped taking blocks");
                return;
            }
        }
        if (++counted % 1024 == 0) {
            plays->Rewind();
            last = plays->MixPosition();
        }
    }
    SetBytes(state, MaxBytes);
}
BENCHMARK(BM_MixNextBlockThroughTheDevice)->Iterations(500);

}  // namespace
