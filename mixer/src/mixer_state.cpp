#include "mixer_state.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "checked_value.h"
#include "engine.h"
#include "session.h"

namespace sonomerge::detail {
namespace {

// The rates a Mixer plays at; the classic entries keep their three rate codes.
constexpr uint32_t LowestRate = 11025;
constexpr uint32_t HighestRate = 48000;

std::optional<uint32_t> CheckedRate(const std::optional<uint32_t>& rate) {
    if (rate && (*rate < LowestRate || *rate > HighestRate))
        throw Error(Errc::InvalidArgument, "Unsupported output rate " + std::to_string(*rate) + ": a Mixer plays at " +
                                               std::to_string(LowestRate) + " to " + std::to_string(HighestRate) +
                                               " samples a second");
    return rate;
}

uint16_t CheckedBits(int bits) {
    if (bits != 8 && bits != 16)
        throw Error(Errc::InvalidArgument,
                    "Unsupported output sample size of " + std::to_string(bits) + " bits: a Mixer writes 8 or 16");
    return uint16_t(bits);
}

SessionConfig ConfigOf(const MixerOptions& options) {
    SessionConfig config;
    if (options.stereo) {
        config.flags |= ConfigChannels;
        config.channelCount = 2;
    }
    return config;
}

SessionOverrides OverridesOf(const MixerOptions& options, platform::OfflineDriver* offline) {
    return {.deviceId = options.output,
            .deviceName = options.outputName,
            .blockCount = options.blockCount,
            .blockLength = options.blockLength,
            .samplesPerSec = CheckedRate(options.rate),
            .bitsPerSample = CheckedBits(options.bits),
            .remix = options.remix,
            .positions = options.positions,
            .deviceBufferMs = options.deviceBufferMs,
            .ini = options.readIni ? IniUse::Checked : IniUse::Ignored,

            .driver = offline};
}

// A first play that loops for ever, or that was queued behind one and so never starts.
bool Endless(const PlayNode* head) { return head->params.loops == LoopForever || head->startPosition == MAXINT; }

bool NeverStarts(const PlayNode* head) { return head->startPosition == MAXINT; }

template <typename Predicate>
bool AnyHead(const MixSession& session, Predicate counts) {
    return std::any_of(std::begin(session.channels), std::end(session.channels),
                       [&](const PlayNode* head) { return head && head != ClosedChannel() && counts(head); });
}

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
    const SessionConfig config = ConfigOf(options);
    if (options.offline) offline_ = std::make_unique<platform::OfflineDriver>();
    session_.reset(StartSession(&config, OverridesOf(options, offline_.get())));
    session_->onFinished = [this] { Announce(); };
    session_->loadRules = {.moreEncodings = true, .exactRates = !options.wholeFactorRates};
    Activate(*session_, true);
    if (options.channels != 0) OpenChannel(*session_, options.channels, ChannelCount);
}

MixerState::~MixerState() {
    try {
        for (MixWave* wave : waves_) FreeWave(*session_, wave);
    } catch (const ESonomergeError& failure) {
        std::fprintf(stderr, "sonomerge: %s\n", failure.what());
    }
}

MixWave* MixerState::Adopt(MixWave* wave) {
    waves_.insert(wave);
    return wave;
}

void MixerState::Free(MixWave* wave) {
    waves_.erase(wave);
    FreeWave(*session_, wave);
}

void MixerState::Track(PlayToken token, Completion done) {
    if (!done) return;
    // The session holds no more plays than its pool: past that, some completions are stale.
    if (completions_.size() >= size_t(NodePoolSize)) ForgetDropped();
    completions_.emplace(token, std::move(done));
}

void MixerState::ForgetDropped() {
    const std::vector<FinishedPlay>& finished = session_->finished;
    std::erase_if(completions_, [&](const auto& entry) {
        const PlayToken token = entry.first;
        return !IsQueued(*session_, token) &&
               std::none_of(finished.begin(), finished.end(),
                            [token](const FinishedPlay& play) { return play.token == token; });
    });
}

void MixerState::Stop(PlayToken token) {
    if (!IsQueued(*session_, token)) return;
    completions_.erase(token);
    StopPlay(*session_, token);
}

bool MixerState::Busy() const {
    if (!session_->finished.empty()) return true;
    // A play behind an endless first one never ends either.
    return AnyHead(*session_, [](const PlayNode* head) { return !Endless(head); });
}

bool MixerState::Sounding() const {
    if (!session_->finished.empty()) return true;
    return AnyHead(*session_, [](const PlayNode* head) { return !NeverStarts(head); });
}

void MixerState::Announce() {
    // Once the Mixer is gone, what its program would be told is no longer wanted.
    if (ended_) return;
    const std::vector<FinishedPlay> finished = std::exchange(session_->finished, {});
    ++announcing_;
    for (const FinishedPlay& play : finished) {
        const auto found = completions_.find(play.token);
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
