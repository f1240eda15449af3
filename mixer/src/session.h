#pragma once
// A session: the engine of one mixer. It is its parts (the channel table, the stream clock and
// the block ring) and the settings it started with; its methods are what the classic entries
// and the facade ask of it, each raising Error. It and its window's messages belong to the
// thread that started it.
//
// Life: the caller resolves its EngineSettings and StartSession makes the session; Activate
// opens the stream. A play request is held, then placed on its channel (ChannelTable) at
// positions of the stream (StreamClock), then mixed into the blocks that the ring writes to the
// stream (BlockRing). The stream's done messages (CallbackWindowProc) retire the plays heard and
// fill the blocks again. EndSession releases the device, closes the channels and frees it all.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "block_ring.h"
#include "channel_table.h"
#include "engine_settings.h"
#include "play_request.h"
#include "sonomerge/error.h"
#include "sonomerge/platform/resources.h"
#include "stream_clock.h"

namespace sonomerge {

// The callback window's class, and its message that tells finished plays are waiting.
constexpr const char* CallbackClassName = "Sonomerge32";
constexpr uint32_t FinishedPlaysWaiting = 0x0401;

// The notice of a finished play that asked to be announced.
struct FinishedPlay {
    int channel;
    PlayHandle play;
};

struct MixSession {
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

    // Takes (on) or releases the device; see SonomergeActivate.
    void Activate(bool on);
    MixWave* OpenWave(const void* source, platform::HINSTANCE instance, uint32_t flags);
    // Drops the queued and held plays of the wave and frees it; nothing is re-mixed. The plays that
    // waited behind an endless play of it are placed after the written blocks. With a ramp, the
    // play sounding from the mix position fades out instead, and its samples are freed once the
    // fade has been heard (or the session ends).
    void FreeWave(MixWave* wave);
    void OpenChannel(int32_t channel, int32_t mode) { channels_.Open(channel, mode); }
    // Queues the request; request.channel becomes the channel chosen, even when it then raises.
    // A full pool raises PoolFull ("Not enough memory").
    PlayHandle Play(PlayRequest& request);
    void FlushChannel(int32_t channel, uint32_t flags);
    void CloseChannel(int32_t channel, uint32_t flags);

    // True while the play is held back, queued or sounding: neither retired nor dropped.
    bool IsPlaying(PlayHandle play) const { return channels_.Find(play) != nullptr; }
    // Drops the play without a notice; the written blocks are re-mixed without it as by a flush.
    // The plays behind it, when it was endless, are placed as if queued now. With a fade, one
    // heard already fades out over it from where the stop applies, and then ends.
    void Stop(PlayHandle play, std::chrono::milliseconds fade);
    void Stop(PlayHandle play) { Stop(play, settings_.ramp); }
    // The voice of the play held back, queued or sounding; null for none.
    const PlayVoice* VoiceOf(PlayHandle play) const;
    // Gives the play a new voice, heard from the next block mixed, its gain moving there over the
    // ramp; the written blocks keep theirs. A play no longer queued is left be.
    void SetVoice(PlayHandle play, const PlayVoice& voice, std::chrono::milliseconds ramp);
    void SetVoice(PlayHandle play, const PlayVoice& voice) { SetVoice(play, voice, settings_.ramp); }

    // Notices of the announced plays heard to their end, until the owner takes them; the wake-up
    // is called on the session's thread outside every engine call once some wait.
    const std::vector<FinishedPlay>& Finished() const { return finished_; }
    std::vector<FinishedPlay> TakeFinished();
    void SetWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }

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
    static void DeleteWave(MixWave* wave);
    // Frees the waves freed while a play of them faded out, once none does.
    void DeleteFadedWaves();

    uint16_t tag_;
    EngineSettings settings_;
    ChannelTable channels_;
    StreamClock clock_;
    BlockRing blocks_;
    bool active_ = false;
    std::vector<FinishedPlay> finished_;
    std::function<void()> wakeUp_;
    bool finishedPosted_ = false;
    std::vector<MixWave*> fadingWaves_;
    uint16_t tailTag_;
};

// A new session with the settings, on their driver; EndSession frees it. Raises "Error
// registering class #N" when the callback window's class cannot be had.
MixSession* StartSession(const EngineSettings& settings);
// Releases the device, closes every channel and frees the session.
void EndSession(MixSession* session);

}  // namespace sonomerge
