#pragma once
// One stream as the three threads that share it see it: the decoder fills its ring (the Mixer's
// decoder thread, or the owner inside render()), the mixing callback reads the ring, and the
// owner sets its voice and reads its counters. Nothing here waits: what the decoder has not
// made in time is silence, counted as an underrun.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "gain.h"
#include "sonomerge/types.h"
#include "stream_decoder.h"
#include "stream_ring.h"

namespace sonomerge::detail {

class StreamVoice {
public:
    // Frames the ring holds: about a third of a second at 44.1 kHz, and never fewer than four
    // device buffers, so that one late wake-up of the decoder is not heard.
    static constexpr size_t MinimumRingFrames = 16384;

    StreamVoice(std::unique_ptr<StreamDecoder> decoder, const platform::WaveFormat& format, uint32_t bufferFrames,
                const PlayVoice& voice, uint16_t loops, uint64_t loopStart, int32_t fadeInBytes = 0);

    // The decoder's side. Decodes into the free room of the ring until it is full, or until it
    // holds wantedBytes (rounded up to a frame) when that is less; a failure ends the decoding
    // with its message.
    void Fill(size_t wantedBytes = SIZE_MAX);
    // The decoder has made its last frame, or failed.
    bool DecodingDone() const { return state_.load(std::memory_order_acquire) != Decoding::Running; }

    // The callback's side: the next bytes (whole frames) to mix, and their gain. Fewer than
    // asked, and not done, is an underrun of the missing frames.
    std::span<const uint8_t> Readable() const { return ring_.Readable(); }
    void Consume(size_t bytes) { ring_.Consume(bytes); }
    void CountUnderrun(size_t frames) { underrunFrames_.fetch_add(frames, std::memory_order_relaxed); }
    // The bytes mixed so far: the position its gain ramp counts in, so that the gain of a frame
    // depends on where it lies in the stream alone.
    int64_t Mixed() const { return int64_t(ring_.Read()); }
    // Its gain once the ramp is over, and the ramp on its way there.
    StereoGain Gain() const { return gain_; }
    const GainRamp& Ramp() const { return ramp_; }
    // At the start of a callback, under the session's hand-over lock: the owner's last change
    // starts to move at the frame mixed next.
    void TakeChange();
    // Stopped, and its fade-out has been mixed.
    bool FadedOut() const { return fadeEnd_ && Mixed() >= *fadeEnd_; }
    // Everything decoded has been mixed and the decoder is done: the stream has ended.
    bool Drained() const { return DecodingDone() && ring_.Held() == 0; }

    // The owner's, under the session's hand-over lock: a new voice, moving there over rampBytes,
    // or a fade to silence over them after which the stream ends; both from the next callback.
    void SetVoice(const PlayVoice& voice, int32_t rampBytes);
    void FadeOut(int32_t rampBytes);
    const PlayVoice& Voice() const { return voice_; }
    // The frame of the file being mixed now, in frames of the output; a loop counts from the
    // file's start again, at its loop start.
    uint64_t Position() const;
    uint64_t Length() const { return length_; }
    uint64_t UnderrunFrames() const { return underrunFrames_.load(std::memory_order_relaxed); }
    uint16_t Loops() const { return loops_; }
    // The decoder's failure, once DecodingDone(); empty when it played to its end.
    std::string Failure() const;
    const StreamRing& Ring() const { return ring_; }

private:
    enum class Decoding { Running, Ended, Failed };
    struct Change {
        StereoGain gain;
        int32_t rampBytes;
        bool stop;
    };

    std::unique_ptr<StreamDecoder> decoder_;
    StreamRing ring_;
    const uint32_t frameBytes_;
    const uint32_t channels_;
    const uint64_t length_;
    const uint64_t loopStart_;
    const uint16_t loops_;
    PlayVoice voice_;
    // The owner's change not yet taken, under the hand-over lock; the rest the callback's.
    std::optional<Change> change_;
    StereoGain gain_;
    GainRamp ramp_;
    std::optional<int64_t> fadeEnd_;
    std::atomic<uint64_t> underrunFrames_{0};
    std::atomic<Decoding> state_{Decoding::Running};
    mutable std::mutex failureLock_;
    std::string failure_;
};

}  // namespace sonomerge::detail
