#include "mixer_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "checked_value.h"
#include "mixer_settings.h"
#include "platform/wave_driver.h"
#include "platform/window_dispatch.h"

namespace sonomerge::detail {
namespace {

// A first play that loops for ever, or that was queued behind one and so never starts.
bool Endless(const PlayNode& head) { return head.loops == LoopForever || head.startPosition == MAXINT; }

bool NeverStarts(const PlayNode& head) { return head.startPosition == MAXINT; }

}  // namespace

std::shared_ptr<MixerState> MixerState::Start(const MixerOptions& options) {
    CheckedValue(ChannelsRange, options.channels, FromOptions);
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

MixerState::MixerState(const MixerOptions& options) {
    if (options.offline) offline_ = std::make_unique<platform::OfflineDriver>();
    platform::WaveDriver& driver = offline_ ? *offline_ : platform::activeWaveDriver();
    session_.reset(StartSession(MixerSettings(options, driver)));
    session_->SetWakeUp([this] { Announce(); });
    session_->Activate(true);
    if (options.channels != 0) session_->OpenChannel(options.channels, ChannelCount);
}

MixerState::~MixerState() {
    try {
        FadeOutForEnd();
        for (MixWave* wave : waves_) session_->FreeWave(wave);
    } catch (const ESonomergeError& failure) {
        std::fprintf(stderr, "sonomerge: %s\n", failure.what());
    }
}

void MixerState::FadeOutForEnd() {
    MixSession& session = *session_;
    const std::chrono::milliseconds ramp = session.Settings().ramp;
    if (offline_ || ramp.count() == 0 || !session.Active() || session.Channels().Idle()) return;
    // What the program would be told is no longer wanted: no completion is called from here on.
    ended_ = true;
    // From the mix position: the written blocks play on, then the fades.
    session.FlushChannel(0, ChannelAll | FlushNoRemix);
    // Bounded by what is written ahead, the ramp and the device's own buffer, and a margin.
    const platform::WaveFormat& format = session.Format();
    const auto ahead = std::chrono::milliseconds(int64_t(session.Blocks().BlockCount()) *
                                                 session.Blocks().BlockLength() * 1000 / format.avgBytesPerSec);
    const auto deadline = std::chrono::steady_clock::now() + ahead + ramp + session.Settings().deviceBuffer +
                          std::chrono::milliseconds(100);
    // A device whose time is simulated, or that has stopped playing, is waited for no longer
    // than its clock takes to show it: its time stands still, or its position does for as long
    // as a device buffer of its own would take twice.
    platform::WaveDriver& driver = *session.Settings().driver;
    const auto started = std::chrono::steady_clock::now();
    const uint32_t startedAt = driver.milliseconds();
    const auto stalled = 2 * session.Settings().deviceBuffer + std::chrono::milliseconds(20);
    const auto played = [&session] {
        return session.Clock().Position(PositionSource::Device, session.Blocks().Device());
    };
    int32_t position = played();
    auto moved = started;
    while (!session.Channels().Idle()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || now - moved > stalled) return;
        if (now - started >= std::chrono::milliseconds(3) && driver.milliseconds() == startedAt) return;
        platform::DispatchWindowMessages(session.Blocks().Window());
        platform::WaitMessage(std::chrono::milliseconds(1));
        if (const int32_t at = played(); at != position) {
            position = at;
            moved = std::chrono::steady_clock::now();
        }
    }
}

MixWave* MixerState::Adopt(MixWave* wave) {
    waves_.insert(wave);
    return wave;
}

void MixerState::Free(MixWave* wave) {
    waves_.erase(wave);
    session_->FreeWave(wave);
}

void MixerState::Track(PlayHandle play, Completion done) {
    if (!done) return;
    // The session holds no more plays than its pool: past that, some completions are stale.
    if (completions_.size() >= size_t(NodePoolSize)) ForgetDropped();
    completions_.emplace(play, std::move(done));
}

void MixerState::ForgetDropped() {
    const std::vector<FinishedPlay>& finished = session_->Finished();
    std::erase_if(completions_, [&](const auto& entry) {
        const PlayHandle play = entry.first;
        return !session_->IsPlaying(play) &&
               std::none_of(finished.begin(), finished.end(),
                            [play](const FinishedPlay& notice) { return notice.play == play; });
    });
}

void MixerState::Stop(PlayHandle play, std::chrono::milliseconds fade) {
    if (!session_->IsPlaying(play)) return;
    completions_.erase(play);
    session_->Stop(play, fade);
}

bool MixerState::Busy() const {
    if (!session_->Finished().empty()) return true;
    // A play behind an endless first one never ends either; one fading out is never announced.
    return session_->Channels().AnyFirstActive([](const PlayNode& head) { return !Endless(head); });
}

bool MixerState::Sounding() const {
    if (!session_->Finished().empty()) return true;
    return session_->Channels().AnyFirst([](const PlayNode& head) { return !NeverStarts(head); });
}

void MixerState::Announce() {
    // Once the Mixer is gone, what its program would be told is no longer wanted.
    if (ended_) return;
    const std::vector<FinishedPlay> finished = session_->TakeFinished();
    ++announcing_;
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
