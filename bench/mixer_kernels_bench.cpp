// The byte mixer and the block mixer beside memcpy, SDL2's mixing chain and the plain rule.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "bench_support.h"
#include "device.h"
#include "mix_kernel.h"
#include "mixing.h"
#include "platform/offline_audio.h"
#include "platform/riff_file.h"
#include "sonomerge/sonomerge.h"

namespace {

constexpr int MaxSources = 8;
constexpr size_t MaxBytes = 4096;

// Eight different noise sources and a target, as one stretch of a block sees them.
struct Stretch {
    bench::Bytes storage[MaxSources];
    const uint8_t* sources[MaxSources];
    bench::Bytes target = bench::Bytes(MaxBytes);

    Stretch() {
        for (int k = 0; k < MaxSources; ++k) {
            storage[k] = bench::NoiseBytes(MaxBytes, uint32_t(k + 1));
            sources[k] = storage[k].data();
        }
    }
};

// One set for every benchmark, so that ours and the peers work on the very same addresses.
Stretch& Shared() {
    static Stretch stretch;
    return stretch;
}

void SetBytes(benchmark::State& state, size_t bytes) { state.SetBytesProcessed(int64_t(state.iterations() * bytes)); }

void BM_MixSamples(benchmark::State& state) {
    Stretch& stretch = Shared();
    const int count = int(state.range(0));
    const size_t n = size_t(state.range(1));
    for (auto _ : state) {
        sonomerge::MixSamples(stretch.target.data(), stretch.sources, count, n);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

void BM_Memcpy(benchmark::State& state) {
    Stretch& stretch = Shared();
    const size_t n = size_t(state.range(0));
    for (auto _ : state) {
        std::memcpy(stretch.target.data(), stretch.sources[0], n);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

// What one block of eight sounding channels touches: eight 4,096-byte stretches and the block,
// copied as nine 4,096-byte pieces. (One 36 KiB memcpy takes glibc's "rep movsb" path, many
// times slower on some machines: the pieces are the stricter measure.)
void BM_MemcpyOfABlockAndItsSources(benchmark::State& state) {
    constexpr size_t Pieces = MaxSources + 1;
    const bench::Bytes source = bench::NoiseBytes(Pieces * MaxBytes, 1);
    bench::Bytes target(Pieces * MaxBytes);
    for (auto _ : state) {
        for (size_t piece = 0; piece < Pieces; ++piece)
            std::memcpy(target.data() + piece * MaxBytes, source.data() + piece * MaxBytes, MaxBytes);
        benchmark::ClobberMemory();
    }
    SetBytes(state, Pieces * MaxBytes);
}

// The way SDL_mixer builds a block: silence, then each source mixed in at full volume.
void BM_SdlMixChain(benchmark::State& state) {
    Stretch& stretch = Shared();
    const int count = int(state.range(0));
    const uint32_t n = uint32_t(state.range(1));
    for (auto _ : state) {
        std::memset(stretch.target.data(), 128, n);
        for (int k = 0; k < count; ++k)
            SDL_MixAudioFormat(stretch.target.data(), stretch.sources[k], AUDIO_U8, n, SDL_MIX_MAXVOLUME);
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

// The rule written down plainly, one byte and one source at a time.
void BM_ScalarRule(benchmark::State& state) {
    Stretch& stretch = Shared();
    const int count = int(state.range(0));
    const size_t n = size_t(state.range(1));
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            int sum = 128;
            for (int k = 0; k < count; ++k) sum += int(stretch.sources[k][i]) - 128;
            stretch.target[i] = uint8_t(std::clamp(sum, 0, 255));
        }
        benchmark::ClobberMemory();
    }
    SetBytes(state, n);
}

void SizesBySources(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> counts) {
    b->ArgNames({"sources", "bytes"});
    for (int64_t count : counts)
        for (int64_t bytes : {512, 2048, 4096}) b->Args({count, bytes});
}

BENCHMARK(BM_MixSamples)->Apply([](auto* b) { SizesBySources(b, {1, 2, 4, 8}); });
BENCHMARK(BM_Memcpy)->ArgName("bytes")->Arg(512)->Arg(2048)->Arg(4096);
BENCHMARK(BM_MemcpyOfABlockAndItsSources);
BENCHMARK(BM_SdlMixChain)->Apply([](auto* b) { SizesBySources(b, {2, 4, 8}); });
BENCHMARK(BM_ScalarRule)->Apply([](auto* b) { SizesBySources(b, {2, 4, 8}); });

// A session on the offline device with 4,096-byte blocks and eight endless plays of
// different lengths, so that each block is cut at the points where waves start over.
class EightPlays {
public:
    EightPlays() {
        folder_ = std::filesystem::temp_directory_path() / ("pomlette-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "SONOMERGE.INI") << "[default]\nWaveBlockLen=4096\n";
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        platform::offline::install();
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
        start_ = session_->mixPosition;
    }
    ~EightPlays() {
        for (sonomerge::MixWave* wave : waves_) sonomerge::SonomergeFreeWave(session_, wave);
        sonomerge::SonomergeEndSession(session_);
        platform::offline::uninstall();
        std::filesystem::remove_all(folder_);
    }

    int32_t BlockLength() const { return session_->blockLength; }
    // Back to where the plays all sound, long before the stream position could run out.
    void Rewind() { session_->mixPosition = start_; }

private:
    sonomerge::MixWave* Load(const bench::Bytes& samples) {
        const bench::Bytes image = bench::WaveImage({1, 11025, 8}, samples);
        platform::MMIOINFO info;
        info.fccIOProc = platform::FOURCC_MEM;
        info.pchBuffer = image.data();
        info.cchBuffer = int32_t(image.size());
        return sonomerge::SonomergeOpenWave(session_, &info, nullptr, sonomerge::OpenFromMemory);
    }

    std::filesystem::path folder_;
    sonomerge::hMixSession session_ = nullptr;
    sonomerge::MixWave* waves_[MaxSources] = {};
    int32_t start_ = 0;
};

void BM_MixNextBlock(benchmark::State& state) {
    EightPlays plays;
    if (plays.BlockLength() != int32_t(MaxBytes)) state.SkipWithError("the session did not take 4,096-byte blocks");
    auto block = std::make_unique<sonomerge::WaveBlock>();
    int64_t blocks = 0;
    for (auto _ : state) {
        if (++blocks % 1024 == 0) plays.Rewind();
        benchmark::DoNotOptimize(sonomerge::MixNextBlock(block.get(), false));
        benchmark::ClobberMemory();
    }
    SetBytes(state, MaxBytes);
}
BENCHMARK(BM_MixNextBlock);

}  // namespace
