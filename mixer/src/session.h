#pragma once
// A session: the engine of one mixer. It is its parts (the channel table, the stream clock and
// the block ring) and the settings it started with; its methods are what the classic entries
// and the facade ask of it, each raising Error. It and its window's messages belong to the
// thread that started it.
//
// Life: the caller resolves its EngineSettings and StartSession makes the session; Activate
// opens the stream. A play request is held, then placed on its channel (ChannelTable) at
// positions of the stream (StreamClock), then mixed by one of two drivers of the same stretch
// loop (mixing.cpp), as the settings' OutputPath says:
// - Blocks: mixed ahead into the blocks that the ring writes to the stream (BlockRing). The
//   stream's done messages (CallbackWindowProc) retire the plays heard and fill the blocks again.
// - Callback: nothing is mixed ahead. The device's thread calls MixCallback for each buffer it
//   wants (or, with noDevice, the owner does); each call retires the plays that it mixed to their
//   end, and one message to the session's window tells the owner that notices wait.
// EndSession releases the device, closes the channels and frees it all.
//
// Threads on the callback path. Every call but MixCallback and lost() is the owner's and is made
// while the owner holds HandOver(): the table, the clock and the notices change only under it.
// MixCallback holds it only to copy the plays it will mix (PlaySnapshot), advance the clock and
// retire what ended; it mixes with the lock released, so no owner call ever waits for a mix. A
// wave freed while a callback may be mixing from its copy is kept until the owner's next call
// under the lock finds no mix under way (FreeRetiredWaves), or until the session ends. Activate
// and EndSession are called without the lock: closing the stream waits for a callback under way.
// The block path has one thread, its owner's, and takes no lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "block_ring.h"
#include "channel_table.h"
#include "engine_settings.h"
#include "mix_room.h"
#include "play_request.h"
#include "play_snapshot.h"
#include "platform/pull_stream.h"
#include "sonomerge/error.h"
#include "sonomerge/platform/resources.h"
#include "stream_clock.h"
#include "stream_voice.h"

namespace sonomerge {

// The callback window's class, and its message that tells finished plays are waiting.
constexpr const char* CallbackClassName = "Sonomerge32";
constexpr uint32_t FinishedPlaysWaiting = 0x0401;

// The notice of a finished play that asked to be announced.
struct FinishedPlay {
    int channel;
    PlayHandle play;
};

struct MixSession final : private platform::PullSource {
public:
    explicit MixSession(const EngineSettings& settings);
    ~MixSession();
    MixSession(const MixSession&) = delete;
    MixSession& operator=(const MixSession&) = delete;

    // False once the record is ended or overwritten: a handle check.
    bool IsIntact() const;
    const EngineSettings& Settings() const { return settings_; }
    const platform::WaveFormat& Format() const { return settings_.format; }
    // What it has settled on, as SonomergeGetSettings reports it.
    SessionSettings Settled() const;
    bool Active() const { return active_; }
    bool OnCallbackPath() const { return settings_.output == OutputPath::Callback; }
    // The lock of the hand-over between the owner and the callback (above).
    std::unique_lock<std::mutex> HandOver() { return std::unique_lock(handOver_); }

    // Takes (on) or releases the device; see SonomergeActivate.
    void Activate(bool on);
    MixWave* OpenWave(const void* source, platform::HINSTANCE instance, uint32_t flags);
    // Drops the queued and held plays of the wave and frees it (on the callback path once no mix
    // reads it); nothing is re-mixed. The plays that waited behind an endless play of it are
    // placed at the mix position: after the written blocks, or at the next callback. With a
    // ramp, the play sounding from the mix position fades out instead, and its samples are kept
    // until the fade has been mixed (RetireFadedWaves).
    void FreeWave(MixWave* wave);
    void OpenChannel(int32_t channel, int32_t mode) { channels_.Open(channel, mode); }
    // Queues the request; request.channel becomes the channel chosen, even when it then raises.
    // A full pool raises PoolFull ("Not enough memory").
    PlayHandle Play(PlayRequest& request);
    void FlushChannel(int32_t channel, uint32_t flags);
    void CloseChannel(int32_t channel, uint32_t flags);

    // True while the play is held back, queued or sounding: neither retired nor dropped.
    bool IsPlaying(PlayHandle play) const { return channels_.Find(play) != nullptr; }
    // Drops the play without a notice; the written blocks are re-mixed without it as by a flush
    // (the callback path has none: it is silent from the next callback). The plays behind it,
    // when it was endless, are placed as if queued now. With a fade, one heard already fades out
    // over it from where the stop applies, and then ends.
    void Stop(PlayHandle play, std::chrono::milliseconds fade);
    void Stop(PlayHandle play) { Stop(play, settings_.ramp); }
    // The voice of the play held back, queued or sounding; null for none.
    const PlayVoice* VoiceOf(PlayHandle play) const;
    // Gives the play a new voice, heard from the next block or callback mixed, its gain moving
    // there over the ramp; the written blocks keep theirs. A play no longer queued is left be.
    void SetVoice(PlayHandle play, const PlayVoice& voice, std::chrono::milliseconds ramp);
    void SetVoice(PlayHandle play, const PlayVoice& voice) { SetVoice(play, voice, settings_.ramp); }

    // Notices of the announced plays heard to their end, until the owner takes them; the wake-up
    // is called on the session's thread outside every engine call once some wait.
    const std::vector<FinishedPlay>& Finished() const { return finished_; }
    std::vector<FinishedPlay> TakeFinished();
    void SetWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }

    // The callback path's one entry: the next bytes of the stream (whole frames, far fewer than
    // RebaseLimit) into out, from the mix position on; the plays mixed to their end are retired and their notices
    // queued. Called on the device's thread, or by the owner of a session with no device (not under HandOver(), which
    // it takes itself).
    void MixCallback(uint8_t* out, size_t bytes);
    // Bytes mixed by MixCallback since the session started.
    uint64_t MixedBytes() const { return mixedBytes_; }
    // Bytes from the mix position to the end of the first play to end, on a whole frame; limit
    // when none ends sooner.
    int64_t BytesToNextEnd(int64_t limit) const;
    // Frames in one callback as the device granted them; 0 with no device or on the block path.
    uint32_t BufferFrames() const { return pull_ ? pull_->bufferFrames() : 0; }
    // Frees the waves and streams kept for a mix that may have been under way when they were
    // freed; under HandOver().
    void FreeRetiredWaves();

    // Streams: each mixed after the plays, from its ring, by the same mixers. The callback path
    // only; under HandOver(). At most StreamsMax at once (Errc::PoolFull).
    static constexpr int StreamsMax = 16;
    void AddStream(std::shared_ptr<detail::StreamVoice> voice);
    // Silent from the next callback; kept until no mix reads it.
    void RemoveStream(const detail::StreamVoice* voice);
    // The streams that callbacks have mixed to their end since the last call, in the order they
    // ended; taken off the session, which keeps them until no mix reads them.
    std::vector<std::shared_ptr<detail::StreamVoice>> TakeEndedStreams();
    size_t StreamCount() const { return streams_.size(); }
    // The window that the session's notices wake, on either path.
    platform::HWND NoticeWindow() const { return OnCallbackPath() ? noticeWindow_ : blocks_.Window(); }

    // Mixes the block from the mix position on and, with write, queues and writes it. False when
    // block is null or nothing is left to play (a taken block is then handed back when writing).
    bool MixNextBlock(WaveBlock* block, bool write);
    // What a done message of the stream does: retires what was heard and fills the free blocks.
    void ServiceOutput();
    static platform::LRESULT CallbackWindowProc(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                                platform::LPARAM lParam);

    const ChannelTable& Channels() const { return channels_; }
    const StreamClock& Clock() const { return clock_; }
    const BlockRing& Blocks() const { return blocks_; }

private:
    friend struct EngineProbe;

    int32_t Heard() const { return clock_.Heard(blocks_.Device()); }
    void pull(uint8_t* out, size_t bytes) noexcept override { MixCallback(out, bytes); }
    void lost() noexcept override;
    void OpenCallbackOutput();
    void CloseCallbackOutput();
    // Frees the wave now, or once no mix can read it.
    void Retire(MixWave* wave);
    void OpenOutputDevice();
    void CloseOutputDevice();
    void FillFreeBlocks();
    // Fills the free blocks; an idle device is paused meanwhile, so that it starts with all of them.
    void FillFromIdle();
    void WriteBlock(WaveBlock* block);
    void ResetDevice();
    void RebaseIfIdle();
    void RebaseBeforeOverflow();
    void PlaceHeld();
    void Remix(PlayNode* last);
    void RemixRewind();
    void RemixDefer(PlayNode* last);
    void RemixWithout();
    // Where a change that re-mixes the written blocks applies: the position heard when they are
    // mixed again from there, else the mix position.
    int32_t RemixFrom() const;
    // Takes off every play heard to its end by played; its notice goes to its notify window and,
    // for an announced play, to the finished notices.
    void RetireEndedBy(int32_t played);
    void RetireFinishedPlays() { RetireEndedBy(clock_.Position(PositionSource::Device, blocks_.Device())); }
    // Every queued play as if heard to its end, announced as such: for a device that lost them.
    void RetireEveryPlay() { RetireEndedBy(MAXINT); }
    void TellFinished(int channel, PlayHandle play);
    // Wakes the owner once for the notices waiting.
    void WakeOwner();
    // Under the lock: copies the streams the callback mixes, and takes off those it ends.
    void TakeStreams(size_t bytes);
    // Mixes the copied streams into out, which holds the plays' mix when played, else nothing.
    void MixStreams(uint8_t* out, size_t bytes, bool played);
    // Hands the waves freed while a play of them faded out to Retire, once no play reads them.
    void RetireFadedWaves();

    uint16_t tag_;
    EngineSettings settings_;
    ChannelTable channels_;
    StreamClock clock_;
    BlockRing blocks_;
    bool active_ = false;
    std::vector<FinishedPlay> finished_;
    std::function<void()> wakeUp_;
    std::atomic<bool> finishedPosted_ = false;
    std::vector<MixWave*> fadingWaves_;  // freed while a play of them fades out
    // The callback path's.
    std::mutex handOver_;
    PlaySnapshot snapshot_;            // what the callback mixes, copied under the lock
    MixRoom room_;                     // the mix's cursors: the callback's, or the block path's
    std::atomic<bool> mixing_{false};  // a callback mixes from the snapshot
    uint64_t mixedBytes_ = 0;
    bool lost_ = false;
    std::unique_ptr<platform::PullStream> pull_;
    platform::HWND noticeWindow_ = nullptr;
    std::vector<MixWave*> retiredWaves_;
    std::vector<std::shared_ptr<detail::StreamVoice>> streams_, endedStreams_, retiredStreams_;
    detail::StreamVoice* streamSnapshot_[StreamsMax] = {};
    int streamSnapshotCount_ = 0;
    // The callback's room for the streams' bytes of one piece, and for the mix they join.
    std::vector<uint8_t> streamScratch_;
    uint16_t tailTag_;
};

// A new session with the settings, on their driver; EndSession frees it. Raises "Error
// registering class #N" when the callback window's class cannot be had.
MixSession* StartSession(const EngineSettings& settings);
// Releases the device, closes every channel and frees the session.
void EndSession(MixSession* session);

}  // namespace sonomerge
