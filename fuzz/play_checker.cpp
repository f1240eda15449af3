#include "play_checker.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "engine_probe.h"
#include "platform/offline_audio.h"

namespace platform = sonomerge::platform;

namespace fuzzing {
namespace {

using namespace sonomerge;

[[noreturn]] void Broken(const std::string& rule) {
    std::fprintf(stderr, "play checker: %s\n", rule.c_str());
    std::abort();
}

// A play announced to a notify window, or to a Mixer by its handle.
bool Notified(const PlayNode& node) { return node.notifyWindow != nullptr || node.announce; }

}  // namespace

uint64_t PlayChecker::InstalledDeviceTime() { return platform::offline::elapsed(); }

std::vector<PlayChecker::Queued> PlayChecker::Snapshot() const {
    std::vector<Queued> queued;
    const MixSession* session = session_();
    if (!session) return queued;
    for (int channel = 0; channel < ChannelCountMax; ++channel) {
        for (const PlayNode* node = session->Channels().Queue(channel); node; node = node->next)
            // A play stopped, flushed or replaced while it sounds is gone for its caller, though
            // it is mixed until its fade ends.
            if (!node->fadingOut)
                queued.push_back({node, session->Channels().HandleOf(*node), channel, false, Notified(*node),
                                  node->replace, node->startPosition, node->endPosition});
    }
    for (const PlayNode* node : EngineProbe::Held(*session))
        queued.push_back(
            {node, session->Channels().HandleOf(*node), node->channel, true, Notified(*node), node->replace, 0, 0});
    return queued;
}

std::optional<int32_t> PlayChecker::DevicePosition() const {
    const MixSession* session = session_();
    if (!session || !session->Active()) return std::nullopt;
    // Nothing is written ahead: what the callbacks have mixed is what is on its way.
    if (session->OnCallbackPath()) return session->Clock().MixPosition();
    if (!session->Blocks().Device()) return std::nullopt;
    return EngineProbe::Position(*session, PositionSource::Device);
}

void PlayChecker::Before() { positionBefore_ = DevicePosition(); }

void PlayChecker::Notice(int channel, const std::string& wave, uint64_t time) {
    heard_.push_back({channel, wave, time});
}

// Time in which the stream did not move on: what was due then is due that much later.
void PlayChecker::Delay(uint64_t bytes) {
    for (auto& [node, tracked] : tracked_)
        if (tracked.deadline) *tracked.deadline += bytes;
    for (auto& channel : due_)
        for (Due& due : channel)
            if (due.deadline) *due.deadline += bytes;
}

void PlayChecker::After(const CheckedCall& call) {
    using Kind = CheckedCall::Kind;
    const std::optional<int32_t> position = DevicePosition();
    if (call.kind == Kind::Run && !positionBefore_) Delay(call.bytes);  // no device: nothing played
    // A rewind, or a release and a new activation, plays again from the position last heard.
    if (positionBefore_ && position && *position < *positionBefore_) Delay(uint64_t(*positionBefore_ - *position));
    if (positionBefore_ && !position) releasedAt_ = positionBefore_;
    if (!positionBefore_ && position && releasedAt_ && *position < *releasedAt_)
        Delay(uint64_t(*releasedAt_ - *position));

    const std::vector<Queued> now = Snapshot();
    Retire(now, call);
    Place(now, call);
    queued_ = now;
    MatchNotices();

    int32_t lastStart = 0, lastEnd = 0;
    int lastChannel = -1;
    for (const Queued& queued : now) {
        if (queued.pending) continue;
        const bool behind = queued.channel == lastChannel;
        if (behind && queued.start < lastStart) Broken("a channel's plays are out of order");
        // Without a start it waits for the play before it to end: that one must never end of
        // its own, or it is neither heard, nor announced, nor waited for.
        if (queued.start == MAXINT && (!behind || lastEnd != MAXINT))
            Broken("a play of " + tracked_.at(queued.node).wave + " on channel " + std::to_string(queued.channel) +
                   " can no longer sound, yet it is neither announced nor waited for");
        lastChannel = queued.channel;
        lastStart = queued.start;
        lastEnd = queued.end;
        const Tracked& tracked = tracked_.at(queued.node);
        if (tracked.deadline && now_() > *tracked.deadline)
            Broken("a play of " + tracked.wave + " on channel " + std::to_string(queued.channel) + " never ended");
    }
    if (call.kind == Kind::Flush && call.all && !call.failed &&
        std::any_of(now.begin(), now.end(), [](const Queued& queued) { return !queued.pending; }))
        Broken("a play is left queued after a flush of every channel");
}

// The plays gone since the last call: dropped by the call, or finished and due to be announced.
void PlayChecker::Retire(const std::vector<Queued>& now, const CheckedCall& call) {
    using Kind = CheckedCall::Kind;
    std::set<const PlayNode*> before, present, heldNow;
    for (const Queued& queued : queued_) before.insert(queued.node);
    for (const Queued& queued : now) {
        present.insert(queued.node);
        if (queued.pending) heldNow.insert(queued.node);
    }
    // Where a replacing play was placed by this call, in request order: what its channel held
    // then goes with it. Not only a replacing play still queued counts: a held one placed in the
    // past may have ended at once, and what it replaced (an endless play even) went all the same.
    constexpr size_t NewPlay = SIZE_MAX;
    std::map<int, size_t> replacedUpTo;
    if (call.kind == Kind::Play) {
        for (size_t at = 0; at < queued_.size(); ++at)
            if (queued_[at].pending && queued_[at].replace && !heldNow.count(queued_[at].node))
                replacedUpTo[queued_[at].channel] = at;
        for (const Queued& queued : now)  // the call's own play, placed last
            if (!queued.pending && queued.replace && !before.count(queued.node)) replacedUpTo[queued.channel] = NewPlay;
    }
    for (size_t at = 0; at < queued_.size(); ++at) {
        const Queued& gone = queued_[at];
        if (present.count(gone.node)) continue;
        bool dropped = false;
        switch (call.kind) {
            case Kind::Close:
            case Kind::Free:
            case Kind::End:
                dropped = true;
                break;
            case Kind::Flush:
                dropped = call.all || gone.channel == call.channel;
                break;
            case Kind::Stop:
                dropped = gone.play == call.play;
                break;
            case Kind::Play: {
                const auto replacing = replacedUpTo.find(gone.channel);
                dropped = replacing != replacedUpTo.end() && at < replacing->second;
                break;
            }
            default:
                break;
        }
        const Tracked tracked = tracked_.at(gone.node);
        tracked_.erase(gone.node);
        if (dropped) continue;
        if (!gone.pending && gone.end == MAXINT) Broken("a play of " + tracked.wave + " that never ends has ended");
        if (!gone.notify) continue;
        // A held play placed by this call may have ended at once: one placed in the past (at
        // the position heard, behind the mix position) that the deferring strategy keeps there.
        if (gone.pending && call.kind != Kind::Play) Broken("a held play of " + tracked.wave + " ended unplaced");
        due_[gone.channel].push_back({tracked.wave, tracked.deadline});
    }
}

// The plays new since the last call, and those placed now: when their notice is due at the latest.
void PlayChecker::Place(const std::vector<Queued>& now, const CheckedCall& call) {
    const MixSession* session = session_();
    const std::optional<int32_t> position = DevicePosition();
    for (const Queued& queued : now) {
        auto [entry, added] = tracked_.try_emplace(queued.node, Tracked{call.wave, std::nullopt});
        if (!added && (entry->second.deadline || queued.pending)) continue;
        if (queued.pending || queued.end == MAXINT || !position || !session) continue;
        const uint64_t ahead = uint64_t(std::max<int64_t>(int64_t(queued.end) - *position, 0));
        // What may be mixed ahead of the time: the written blocks, or one callback's buffer.
        const uint64_t mixedAhead =
            session->OnCallbackPath()
                ? uint64_t(session->BufferFrames()) * session->Format().blockAlign
                : uint64_t(session->Blocks().BlockCount()) * uint64_t(session->Blocks().BlockLength());
        entry->second.deadline = now_() + ahead + mixedAhead;
    }
}

void PlayChecker::MatchNotices() {
    for (const Heard& heard : heard_) {
        if (heard.channel < 0 || heard.channel >= ChannelCountMax) Broken("a notice names no channel");
        std::deque<Due>& due = due_[heard.channel];
        if (due.empty())
            Broken("a notice of " + heard.wave + " on channel " + std::to_string(heard.channel) +
                   " for no finished play");
        if (due.front().wave != heard.wave)
            Broken("channel " + std::to_string(heard.channel) + " announced " + heard.wave + " before " +
                   due.front().wave);
        if (due.front().deadline && heard.time > *due.front().deadline)
            Broken("a play of " + heard.wave + " was announced late");
        due.pop_front();
    }
    heard_.clear();
}

bool PlayChecker::HoldsAPlayThatCanEnd() const {
    const std::vector<Queued> queued = Snapshot();
    return std::any_of(queued.begin(), queued.end(),
                       [](const Queued& play) { return !play.pending && play.end != MAXINT; });
}

void PlayChecker::Finish() {
    MatchNotices();
    for (int channel = 0; channel < ChannelCountMax; ++channel)
        if (!due_[channel].empty())
            Broken("a finished play of " + due_[channel].front().wave + " on channel " + std::to_string(channel) +
                   " was never announced");
}

}  // namespace fuzzing
