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
    const size_t room = finished_.size() + size_t(settings_.playCount);
    if (OnCallbackPath() && finished_.capacity() < room) finished_.reserve(room);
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

int32_t MixSession::RemixFrom() const {
    const bool rewinds = active_ && !OnCallbackPath() && settings_.remix == RemixStrategyKind::Rewind;
    return rewinds ? Heard() : clock_.MixPosition();
}

void MixSession::FlushChannel(int32_t channel, uint32_t flags) {
    const bool remixes = !(flags & FlushNoRemix);
    if (channels_.Flush(channel, flags, remixes ? RemixFrom() : clock_.MixPosition()) && remixes) RemixWithout();
}

void MixSession::CloseChannel(int32_t channel, uint32_t flags) {
    FlushChannel(channel, flags | FlushNoRemix);
    channels_.Close(channel, flags);
}

void MixSession::FreeWave(MixWave* wave) {
    if (!wave) throw Error(Errc::InvalidArgument, "The given pointer was not valid");
    const ChannelTable::WaveDropped gone = channels_.DropWave(wave, clock_.MixPosition());
    // Held requests of the wave go too: the wave is gone when they would be placed.
    channels_.DropHeld([wave](const PlayNode& node) { return node.wave == wave; });
    // Nothing is re-mixed: what waited behind an endless play of the wave follows the written
    // blocks, and its fade when it fades out.
    const bool placed = (gone.dropped || gone.fading) && channels_.PlaceReleased(clock_.MixPosition(), clock_);
    // A play fading out still reads the samples: they go once its fade has been mixed.
    if (gone.fading)
        fadingWaves_.push_back(wave);
    else
        Retire(wave);
    if (placed && active_ && !OnCallbackPath()) FillFromIdle();
}

void MixSession::RetireFadedWaves() {
    std::erase_if(fadingWaves_, [this](MixWave* wave) {
        if (channels_.Reads(wave)) return false;
        Retire(wave);
        return true;
    });
}

void MixSession::Stop(PlayHandle play, std::chrono::milliseconds fade) {
    PlayNode* found = channels_.Find(play);
    if (!found) return;
    const auto ours = [found](const PlayNode& node) { return &node == found; };
    channels_.DropHeld(ours);
    if (!channels_.Find(play)) return;
    // Rewinding re-mixes the written blocks from the position heard: a fade starts there, and
    // what waited behind the play may start there. Deferring keeps them, and both follow them;
    // so does the callback path, from the next callback.
    const int32_t from = RemixFrom();
    if (!channels_.FadeOut(*found, from, channels_.BytesOf(fade)) && !channels_.DropQueued(ours)) return;
    channels_.PlaceReleased(from, clock_);
    RemixWithout();
}

const PlayVoice* MixSession::VoiceOf(PlayHandle play) const {
    const PlayNode* node = channels_.Find(play);
    return node ? &node->voice : nullptr;
}

void MixSession::SetVoice(PlayHandle play, const PlayVoice& voice, std::chrono::milliseconds ramp) {
    channels_.SetVoice(play, voice, clock_.MixPosition(), channels_.BytesOf(ramp));
}

}  // namespace sonomerge
