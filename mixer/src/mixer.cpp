// sonomerge::Mixer and sonomerge::Wave over the procedural entries.
#include "sonomerge/mixer.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine.h"
#include "mixer_state.h"
#include "session.h"
#include "sonomerge/platform/memory_file.h"

namespace sonomerge {

static_assert(PlayOptions::forever == LoopForever);

namespace {

uint32_t FlagsOf(const PlayOptions& options) {
    return (options.replace ? PlayReplace : 0) | (options.anyChannel ? PlayAnyChannel : 0) |
           (options.immediate ? PlayImmediate : 0) | (options.wait ? PlayWait : 0);
}

// How long one wait for a message may last before the mixer looks again.
constexpr std::chrono::milliseconds WaitSlice{100};

}  // namespace

Wave::Wave(Wave&& other) noexcept
    : wave_(std::exchange(other.wave_, nullptr)), owner_(std::exchange(other.owner_, {})) {}

Wave& Wave::operator=(Wave&& other) noexcept {
    if (this != &other) {
        reset();
        wave_ = std::exchange(other.wave_, nullptr);
        owner_ = std::exchange(other.owner_, {});
    }
    return *this;
}

Wave::~Wave() { reset(); }

Wave::operator bool() const noexcept { return wave_ && !owner_.expired(); }

std::size_t Wave::size() const noexcept { return *this ? wave_->header.bufferLength : 0; }

void Wave::reset() noexcept {
    if (const auto owner = owner_.lock()) owner->Free(wave_);
    wave_ = nullptr;
    owner_.reset();
}

bool Play::active() const {
    const auto owner = owner_.lock();
    return owner && IsQueued(owner->Session(), token_);
}

void Play::stop() {
    if (const auto owner = owner_.lock()) owner->Stop(token_);
}

Mixer::Mixer(const MixerOptions& options) : state_(std::make_shared<detail::MixerState>(options)) {}

Mixer::~Mixer() = default;

Wave Mixer::load(const std::filesystem::path& file) {
    const std::string name = file.string();
    MixWave* wave = OpenWave(state_->Session(), name.c_str(), nullptr, OpenFromFile);
    return Wave(state_->Adopt(wave), state_);
}

Wave Mixer::load(std::span<const std::byte> image) {
    platform::MMIOINFO memory;
    memory.fccIOProc = platform::FOURCC_MEM;
    memory.pchBuffer = reinterpret_cast<const uint8_t*>(image.data());
    memory.cchBuffer = int32_t(std::min<size_t>(image.size(), INT32_MAX));
    MixWave* wave = OpenWave(state_->Session(), &memory, nullptr, OpenFromMemory);
    return Wave(state_->Adopt(wave), state_);
}

Play Mixer::play(int channel, const Wave& wave, const PlayOptions& options, Completion done) {
    if (wave.wave_ && wave.owner_.lock() != state_)
        throw Error(Errc::InvalidArgument, "The wave was loaded by another mixer");
    MixPlayParams params;
    params.session = &state_->Session();
    params.channel = channel;
    params.wave = wave.wave_;
    params.flags = FlagsOf(options);
    params.loops = options.loops;
    const PlayToken token = state_->NextToken();
    QueuePlay(state_->Session(), params, token);
    state_->Track(token, std::move(done));
    return Play(params.channel, token, state_);
}

void Mixer::flush(int channel) { FlushChannel(state_->Session(), channel, 0); }

void Mixer::flushAll() { FlushChannel(state_->Session(), 0, ChannelAll); }

void Mixer::open(int channel) { OpenChannel(state_->Session(), channel, ChannelSingle); }

void Mixer::close(int channel) { CloseChannel(state_->Session(), channel, 0); }

bool Mixer::busy() const { return state_->Busy(); }

void Mixer::wait() {
    while (!wait(WaitSlice)) {}
}

bool Mixer::wait(std::chrono::milliseconds timeout) {
    // Nothing but render() lets an offline mixer's time pass: it would wait for ever.
    if (state_->Offline()) throw Error(Errc::InvalidArgument, "An offline mixer plays only in render()");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (!busy()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) return false;
        platform::WaitMessage(std::min(left, WaitSlice));
    }
}

int Mixer::pump() {
    const int handled = platform::DispatchPendingMessages();
    state_->RethrowFailure();
    return handled;
}

SessionSettings Mixer::settings() const { return SettingsOf(state_->Session()); }

}  // namespace sonomerge
