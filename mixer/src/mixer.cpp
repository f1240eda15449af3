// sonomerge::Mixer, its Waves and Plays: the facade, on a session of its own.
#include "sonomerge/mixer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "gain.h"
#include "known_options.h"
#include "mixer_state.h"
#include "sound_loader.h"

namespace sonomerge {

static_assert(PlayOptions::endless == LoopForever);

namespace {

// The engine's request for a Mixer's play: every play is announced, for its completion.
PlayRequest RequestOf(int channel, MixWave* wave, const PlayOptions& options) {
    return {.wave = wave,
            .channel = channel,
            .choice = options.anyChannel ? ChannelChoice::LeastRecentOpen : ChannelChoice::Given,
            .start = PlayStart::AfterWritten,  // at the mix position: nothing is written ahead
            .replace = options.replace,
            .hold = options.wait,
            .loops = options.loops,
            .voice = {.volume = options.volume, .pan = options.pan},
            .fadeIn = std::chrono::milliseconds(options.fadeInMs),
            .announce = true};
}

// The voice of a play while it is queued; silence at the centre once it is not.
PlayVoice VoiceNow(const std::shared_ptr<detail::MixerState>& state, PlayHandle play) {
    if (!state) return PlayVoice{.volume = 0, .pan = 0};
    const detail::HeldSession session = state->Held();
    const PlayVoice* voice = session->VoiceOf(play);
    return voice ? *voice : PlayVoice{.volume = 0, .pan = 0};
}

// Changes the voice of a play that is still queued, over the ramp given, else the Mixer's.
template <class Change>
void ChangeVoice(const std::shared_ptr<detail::MixerState>& state, PlayHandle play, Change change,
                 std::optional<std::chrono::milliseconds> ramp = {}) {
    if (!state) return;
    const detail::HeldSession session = state->Held();
    const PlayVoice* voice = session->VoiceOf(play);
    if (!voice) return;
    PlayVoice changed = *voice;
    change(changed);
    session->SetVoice(play, changed, ramp.value_or(session->Settings().ramp));
}

// How long one wait for a message may last before the mixer looks again.
constexpr std::chrono::milliseconds WaitSlice{100};

int Pump(detail::MixerState& state) {
    state.Checked();  // frees what a finished mix no longer reads
    const int handled = platform::DispatchPendingMessages();
    state.RethrowFailure();
    return handled;
}

// Handles messages until the state is no longer what the mixer waits out, or the timeout. A
// Mixer ended by a completion has nothing left to wait for.
bool WaitFor(detail::MixerState& state, bool (detail::MixerState::*waitingOut)() const,
             std::chrono::milliseconds timeout) {
    state.CheckThread();
    // Nothing but render() lets an offline mixer's time pass: it would wait for ever.
    if (state.Offline()) throw Error(Errc::InvalidArgument, "An offline mixer plays only in render()");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Pump(state);
        if (state.Ending() || !(state.*waitingOut)()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) return false;
        platform::WaitMessage(std::min(left, WaitSlice));
    }
}

}  // namespace

Wave::Wave(Wave&& other) noexcept
    : wave_(std::exchange(other.wave_, nullptr)), owner_(std::exchange(other.owner_, {})), thread_(other.thread_) {}

Wave& Wave::operator=(Wave&& other) noexcept {
    if (this != &other) {
        release();
        wave_ = std::exchange(other.wave_, nullptr);
        owner_ = std::exchange(other.owner_, {});
        thread_ = other.thread_;
    }
    return *this;
}

Wave::~Wave() { release(); }

Wave::operator bool() const {
    if (wave_ && !onOwnerThread()) detail::MixerState::RaiseWrongThread();
    return wave_ && !owner_.expired();
}

std::size_t Wave::size() const { return *this ? wave_->header.bufferLength : 0; }

void Wave::reset() {
    if (wave_ && !onOwnerThread()) detail::MixerState::RaiseWrongThread();
    release();
}

void Wave::release() noexcept {
    // On another thread the Mixer may be at work on its session: the wave stays its to free.
    if (onOwnerThread())
        if (const auto owner = owner_.lock()) owner->Free(wave_);
    wave_ = nullptr;
    owner_.reset();
}

std::shared_ptr<detail::MixerState> Play::owner() const {
    if (handle_ && std::this_thread::get_id() != thread_) detail::MixerState::RaiseWrongThread();
    return owner_.lock();
}

bool Play::active() const {
    const auto owner = this->owner();
    return owner && owner->Held()->IsPlaying(handle_);
}

void Play::stop() {
    if (const auto owner = this->owner()) owner->Stop(handle_, owner->Session().Settings().ramp);
}

void Play::stop(std::chrono::milliseconds fadeOut) {
    const auto state = owner();
    CheckFade("fade-out", fadeOut);
    if (state) state->Stop(handle_, fadeOut);
}

void Play::setVolume(float volume) {
    const auto state = owner();
    CheckVolume(volume);
    ChangeVoice(state, handle_, [volume](PlayVoice& voice) { voice.volume = volume; });
}

void Play::setPan(float pan) {
    const auto state = owner();
    CheckPan(pan);
    ChangeVoice(state, handle_, [pan](PlayVoice& voice) { voice.pan = pan; });
}

void Play::fadeVolume(float volume, std::chrono::milliseconds time) {
    const auto state = owner();
    CheckVolume(volume);
    CheckFade("fade time", time);
    ChangeVoice(
        state, handle_, [volume](PlayVoice& voice) { voice.volume = volume; }, time);
}

float Play::volume() const { return VoiceNow(owner(), handle_).volume; }

float Play::pan() const { return VoiceNow(owner(), handle_).pan; }

Mixer::Mixer(const MixerOptions& options, uint32_t revision)
    : state_(detail::MixerState::Start(KnownOptions(options, revision))) {}

Mixer::~Mixer() {
    if (state_->Owns(std::this_thread::get_id())) {
        detail::MixerState::End(std::move(state_));
        return;
    }
    std::fprintf(stderr, "sonomerge: a Mixer cannot be ended on another thread than its own; it is left as it is\n");
    detail::MixerState::Abandon(std::move(state_));
}

Wave Mixer::load(const std::filesystem::path& file) {
    state_->CheckThread();
    const MixSession& session = state_->Session();
    MixWave* wave = LoadSound(session.Format(), session.Settings().loadRules, SoundImage(file), file.string());
    return Wave(state_->Adopt(wave), state_);
}

Wave Mixer::load(std::span<const std::byte> image) {
    state_->CheckThread();
    const MixSession& session = state_->Session();
    MixWave* wave = LoadSound(session.Format(), session.Settings().loadRules, SoundImage(image), "The image in memory");
    return Wave(state_->Adopt(wave), state_);
}

Play Mixer::play(int channel, const Wave& wave, const PlayOptions& given, uint32_t revision, Completion done) {
    const PlayOptions options = KnownOptions(given, revision);
    state_->CheckThread();
    if (wave.wave_ && wave.owner_.lock() != state_)
        throw Error(Errc::InvalidArgument, "The wave was loaded by another mixer");
    CheckVolume(options.volume);
    CheckPan(options.pan);
    CheckFade("fade-in", std::chrono::milliseconds(options.fadeInMs));
    PlayRequest request = RequestOf(channel, wave.wave_, options);
    PlayHandle play = 0;
    try {
        play = state_->Held()->Play(request);
    } catch (const Error& failure) {
        if (failure.code() != Errc::PoolFull) throw;
        throw Error(Errc::PoolFull, "All " + std::to_string(state_->Held()->Settings().playCount) +
                                        " plays a Mixer can hold are queued or held: one must end or be stopped first");
    }
    state_->Track(play, std::move(done));
    return Play(request.channel, play, state_);
}

void Mixer::flush(int channel) { state_->Checked()->FlushChannel(channel, 0); }

void Mixer::flushAll() { state_->Checked()->FlushChannel(0, ChannelAll); }

void Mixer::open(int channel) { state_->Checked()->OpenChannel(channel, ChannelSingle); }

void Mixer::close(int channel) { state_->Checked()->CloseChannel(channel, 0); }

bool Mixer::busy() const {
    state_->CheckThread();
    return state_->Busy();
}

bool Mixer::sounding() const {
    state_->CheckThread();
    return state_->Sounding();
}

void Mixer::wait() {
    // A completion may end this Mixer: the loop keeps to the state, which outlives the wait.
    const std::shared_ptr<detail::MixerState> state = state_;
    while (!WaitFor(*state, &detail::MixerState::Busy, WaitSlice)) {}
}

bool Mixer::wait(std::chrono::milliseconds timeout) {
    const std::shared_ptr<detail::MixerState> state = state_;
    return WaitFor(*state, &detail::MixerState::Busy, timeout);
}

bool Mixer::waitUntilSilent(std::chrono::milliseconds timeout) {
    const std::shared_ptr<detail::MixerState> state = state_;
    return WaitFor(*state, &detail::MixerState::Sounding, timeout);
}

int Mixer::pump() {
    const std::shared_ptr<detail::MixerState> state = state_;
    return Pump(*state);
}

SessionSettings Mixer::settings() const { return state_->Checked()->Settled(); }

}  // namespace sonomerge
