#include "mixer_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "checked_value.h"
#include "mixer_settings.h"
#include "platform/offline_driver.h"
#include "platform/wave_driver.h"

namespace sonomerge::detail {
namespace {

// A first play that loops for ever, or that was queued behind one and so never starts.
bool Endless(const PlayNode& head) { return head.loops == LoopForever || head.startPosition == MAXINT; }

bool NeverStarts(const PlayNode& head) { return head.startPosition == MAXINT; }

}  // namespace

std::shared_ptr<MixerState> MixerState::Start(const MixerOptions& options) {
    CheckedValue(ChannelsRange(CheckedValue(ChannelCountRange, options.channelCount, FromOptions)), options.channels,
                 FromOptions);
    CheckedValue(MaxPlaysRange, options.maxPlays, FromOptions);
    // Not make_shared: its memory goes when it ends, though Waves and Plays still hold weak
    // references, so that a use after the end is caught rather than hidden.
    return std::shared_ptr<MixerState>(new MixerState(options));
}

void MixerState::End(std::shared_ptr<MixerState> state) {
    // Outside a completion it ends here, with its last owner.
    if (state->announcing_ == 0) return;
    // The session is at work under the completion: it ends when the completion returns.
    state->ended_ = true;
    state->self_ = std::move(state);
}

void MixerState::Abandon(std::shared_ptr<MixerState> state) {
    static std::mutex mutex;
    // Never destroyed: at the process's end its driver may be gone before it.
    static auto* const abandoned = new std::vector<std::shared_ptr<MixerState>>;
    const std::lock_guard lock(mutex);
    abandoned->push_back(std::move(state));
}

void MixerState::RaiseWrongThread() {
    throw Error(Errc::WrongThread,
                "A Mixer, its waves and its plays may be used only on the thread that made the Mixer");
}

void MixerState::EndSession::operator()(MixSession* session) const {
    try {
        sonomerge::EndSession(session);
    } catch (const ESonomergeError& failure) {
        std::fprintf(stderr, "sonomerge: %s\n", failure.what());
    }
}

// What an offline Mixer's settings are chosen from: the offline device list. No stream is opened
// on it, so it has no state to share between the threads of different Mixers.
platform::WaveDriver& OfflineDevices() {
    static platform::OfflineDriver devices;
    return devices;
}

MixerState::MixerState(const MixerOptions& options) {
    platform::WaveDriver& driver = options.offline ? OfflineDevices() : platform::activeWaveDriver();
    session_.reset(StartSession(MixerSettings(options, driver)));
    session_->SetWakeUp([this] { Announce(); });
    // Before the device starts to call back: the channels are the owner's to open.
    if (options.channels != 0) session_->OpenChannel(options.channels, ChannelCount);
    session_->Activate(true);
}

MixerState::~MixerState() {
    try {
        FadeOutForEnd();
        const HeldSession session = Held();
        for (MixWave* wave : waves_) session->FreeWave(wave);
    } catch (const ESonomergeError& failure) {
        std::fprintf(stderr, "sonomerge: %s\n", failure.what());
    }
}

void MixerState::FadeOutForEnd() {
    if (Offline()) return;
    std::chrono::milliseconds buffer;
    uint64_t mixed;
    {
        const HeldSession session = Held();
        const std::chrono::milliseconds ramp = session->Settings().ramp;
        if (ramp.count() == 0 || !session->Active() || session->Channels().Idle()) return;
        // What the program would be told is no longer wanted: no completion is called from here on.
        ended_ = true;
        session->FlushChannel(0, ChannelAll);  // the fades start at the next callback
        buffer = session->Settings().deviceBuffer;
        mixed = session->MixedBytes();
    }
    // The callbacks mix the fades and then a buffer of what follows, so that the device has
    // played them when it closes. A device whose time is simulated, or that has stopped calling
    // back, is waited for no longer than its clock or two of its buffers take to show it.
    platform::WaveDriver& driver = *Session().Settings().driver;
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + Session().Settings().ramp + 2 * buffer + std::chrono::milliseconds(50);
    const uint32_t startedAt = driver.milliseconds();
    auto moved = started;
    std::optional<uint64_t> fadedAt;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || now - moved > 2 * buffer) return;
        if (now - started >= std::chrono::milliseconds(3) && driver.milliseconds() == startedAt) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const HeldSession session = Held();
        if (session->MixedBytes() != mixed) {
            mixed = session->MixedBytes();
            moved = std::chrono::steady_clock::now();
        }
        if (!fadedAt && session->Channels().Idle()) fadedAt = mixed;
        if (fadedAt && mixed > *fadedAt) return;
    }
}

MixWave* MixerState::Adopt(MixWave* wave) {
    waves_.insert(wave);
    return wave;
}

void MixerState::Free(MixWave* wave) {
    waves_.erase(wave);
    Held()->FreeWave(wave);
}

void MixerState::Track(PlayHandle play, Completion done) {
    if (!done) return;
    // The session holds no more plays than its pool: past that, some completions are stale.
    if (completions_.size() >= size_t(Held()->Settings().playCount)) ForgetDropped();
    completions_.emplace(play, std::move(done));
}

void MixerState::ForgetDropped() {
    const HeldSession session = Held();
    const std::vector<FinishedPlay>& finished = session->Finished();
    std::erase_if(completions_, [&](const auto& entry) {
        const PlayHandle play = entry.first;
        return !session->IsPlaying(play) &&
               std::none_of(finished.begin(), finished.end(),
                            [play](const FinishedPlay& notice) { return notice.play == play; });
    });
}

void MixerState::Stop(PlayHandle play, std::chrono::milliseconds fade) {
    const HeldSession session = Held();
    if (!session->IsPlaying(play)) return;
    completions_.erase(play);
    session->Stop(play, fade);
}

bool MixerState::Busy() const {
    const HeldSession session = Held();
    if (!session->Finished().empty()) return true;
    if (std::any_of(streams_.begin(), streams_.end(),
                    [](const StreamEntry& entry) { return entry.voice->Loops() != LoopForever; }))
        return true;
    // A play behind an endless first one never ends either; one fading out is never announced.
    return session->Channels().AnyFirstActive([](const PlayNode& head) { return !Endless(head); });
}

bool MixerState::Sounding() const {
    const HeldSession session = Held();
    if (!session->Finished().empty() || !streams_.empty()) return true;
    return session->Channels().AnyFirst([](const PlayNode& head) { return !NeverStarts(head); });
}

void MixerState::Announce() {
    // Once the Mixer is gone, what its program would be told is no longer wanted.
    if (ended_) return;
    const std::vector<FinishedPlay> finished = Held()->TakeFinished();
    ++announcing_;
    AnnounceStreams();
    for (const FinishedPlay& play : finished) {
        const auto found = completions_.find(play.play);
        if (found == completions_.end()) continue;
        const Completion done = std::move(found->second);
        completions_.erase(found);
        try {
            done(play.channel);
        } catch (...) {
            if (!failure_) failure_ = std::current_exception();
        }
        if (ended_) break;
    }
    if (--announcing_ > 0) return;
    // The last owner may be this hold, and then the state ends here: nothing of it is used after.
    const std::shared_ptr<MixerState> ending = std::move(self_);
}

void MixerState::RethrowFailure() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace sonomerge::detail
