// A session's play requests and channels: queuing, flushing, closing, stopping, voices.
#include <algorithm>
#include <cstdlib>

#include "messages.h"
#include "session.h"

namespace sonomerge {

PlayHandle MixSession::Play(PlayRequest& request) {
    MixWave* wave = request.wave;
    if (!wave) throw Error(Errc::InvalidArgument, "nil wave pointer passed to SonomergePlay!");
    if (!active_)
        throw Error(Errc::DeviceNotTaken, "Wave device not allocated, call SonomergeActivate(hMixSession,TRUE)");
    if (channels_.OpenCount() == 0)
        throw Error(Errc::ChannelNotOpen, "You must open a channel before you can play a wave");
    if (lost_) throw Error(Errc::DeviceFailed, "The audio device was lost");
    // Room for every notice the callback may queue before the owner takes them: it never allocates.
    if (OnCallbackPath() && finished_.capacity() < finished_.size() + NodePoolSize)
        finished_.reserve(finished_.size() + NodePoolSize);
    const PlayHandle handle = channels_.Request(request);
    if (!request.hold) PlaceHeld();
    return handle;
}

void MixSession::RebaseIfIdle() {
    if (blocks_.Queued() || !channels_.Idle()) return;
    clock_.Rebase(blocks_.Device(), 0);
}

void MixSession::PlaceHeld() {
    // Nothing is written ahead: every play starts at the mix position or behind its channel's last.
    if (OnCallbackPath()) {
        channels_.PlaceHeld(clock_.MixPosition(), clock_, false);
        return;
    }
    RebaseIfIdle();
    const ChannelTable::Placed placed = channels_.PlaceHeld(Heard(), clock_, blocks_.Queued());
    if (placed.needRemix) return Remix(placed.last);
    FillFromIdle();
}

void MixSession::FillFromIdle() {
    const bool startsIdle = !blocks_.Queued();
    if (startsIdle) blocks_.Pause();
    FillFreeBlocks();
    if (startsIdle) blocks_.Restart();
}

void MixSession::RemixWithout() {
    if (active_ && !OnCallbackPath()) Remix(nullptr);
}

void MixSession::FlushChannel(int32_t channel, uint32_t flags) {
    if (channels_.Flush(channel, flags) && !(flags & FlushNoRemix)) RemixWithout();
}

void MixSession::CloseChannel(int32_t channel, uint32_t flags) {
    FlushChannel(channel, flags | FlushNoRemix);
    channels_.Close(channel, flags);
}

void MixSession::FreeWave(MixWave* wave) {
    if (!wave) throw Error(Errc::InvalidArgument, "The given pointer was not valid");
    const auto ofWave = [wave](const PlayNode& node) { return node.wave == wave; };
    const bool dropped = channels_.DropQueued(ofWave);
    // Held requests of the wave go too: the wave is gone when they would be placed.
    channels_.DropHeld(ofWave);
    // Nothing is re-mixed: what waited behind an endless play of the wave follows the written blocks.
    const bool placed = dropped && channels_.PlaceReleased(clock_.MixPosition(), clock_);
    Retire(wave);
    if (placed && active_ && !OnCallbackPath()) FillFromIdle();
}

void MixSession::Stop(PlayHandle play) {
    const PlayNode* found = channels_.Find(play);
    if (!found) return;
    const auto ours = [found](const PlayNode& node) { return &node == found; };
    channels_.DropHeld(ours);
    if (!channels_.DropQueued(ours)) return;
    // Rewinding re-mixes the written blocks from the position heard: what waited behind the
    // play may start there. Deferring keeps them, and it starts after them.
    const bool rewinds = active_ && !OnCallbackPath() && settings_.remix == RemixStrategyKind::Rewind;
    channels_.PlaceReleased(rewinds ? Heard() : clock_.MixPosition(), clock_);
    RemixWithout();
}

const PlayVoice* MixSession::VoiceOf(PlayHandle play) const {
    const PlayNode* node = channels_.Find(play);
    return node ? &node->voice : nullptr;
}

void MixSession::SetVoice(PlayHandle play, const PlayVoice& voice) { channels_.SetVoice(play, voice); }

}  // namespace sonomerge
