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
                const PlayVoice& voice, uint16_t loops, uint64_t loopStart);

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
    StereoGain Gain() const;
    // Everything decoded has been mixed and the decoder is done: the stream has ended.
    bool Drained() const { return DecodingDone() && ring_.Held() == 0; }

    // The owner's.
    void SetVoice(const PlayVoice& voice);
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

    std::unique_ptr<StreamDecoder> decoder_;
    StreamRing ring_;
    const uint32_t frameBytes_;
    const uint32_t channels_;
    const uint64_t length_;
    const uint64_t loopStart_;
    const uint16_t loops_;
    PlayVoice voice_;
    std::atomic<uint32_t> gain_;  // left in the low half, right in the high
    std::atomic<uint64_t> underrunFrames_{0};
    std::atomic<Decoding> state_{Decoding::Running};
    mutable std::mutex failureLock_;
    std::string failure_;
};

}  // namespace sonomerge::detail
