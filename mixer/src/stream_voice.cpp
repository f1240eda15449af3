/*
 * Moves decoded frames into a ring and tells the mixing side how far it has come. Fill writes and
 * commits bytes, then publishes the end or a failure through an atomic state, while the reader
 * consumes at its own pace. Gain crosses the threads as one atomic word, and the position is
 * worked out from the bytes consumed alone.
 */
#include "stream_voice.h"

#include <algorithm>
#include <utility>

#include "sonomerge/error.h"

namespace sonomerge::detail {
namespace {

// One word carries both sides, so a reader never pairs an old left with a new right: left 256 and
// right 128 give 0x00800100.
uint32_t Packed(const StereoGain& gain) { return uint32_t(gain.left) | uint32_t(gain.right) << 16; }

}  // namespace

StreamVoice::StreamVoice(std::unique_ptr<StreamDecoder> decoder, const platform::WaveFormat& format,
                         uint32_t bufferFrames, const PlayVoice& voice, uint16_t loops, uint64_t loopStart)
    : decoder_(std::move(decoder)),
      ring_(std::max<size_t>(MinimumRingFrames, size_t(bufferFrames) * 4) * format.blockAlign),
      frameBytes_(format.blockAlign), channels_(format.channels), length_(decoder_->Length()), loopStart_(loopStart),
      loops_(loops), voice_(voice), gain_(Packed(GainOf(voice, format.channels))) {}

void StreamVoice::Fill(size_t wantedBytes) {
    while (!DecodingDone() && ring_.Held() < wantedBytes) {
        const std::span<uint8_t> room = ring_.Writable();
        // A full ring ends the fill here; with the default wantedBytes the loop condition alone
        // would keep it spinning.
        if (room.empty()) return;
        // No more than is wanted, so that a fill for a short render decodes little.
        const size_t missing = wantedBytes - ring_.Held();
        // Rounded up by the remainder, since adding to a missing count near SIZE_MAX would wrap:
        // 10 bytes at 4 a frame make 3 frames.
        const size_t wantedFrames = missing / frameBytes_ + (missing % frameBytes_ != 0);
        size_t made = 0;
        try {
            made = decoder_->Decode(room.data(), std::min(room.size() / frameBytes_, wantedFrames));
        } catch (const std::exception& failure) {
            {
                const std::lock_guard lock(failureLock_);
                failure_ = failure.what();
            }
            state_.store(Decoding::Failed, std::memory_order_release);
            return;
        }
        ring_.Commit(made * frameBytes_);
        // Set after the commit, so a reader that sees the end also sees the last bytes and does
        // not take the stream for drained too early.
        if (decoder_->Ended()) state_.store(Decoding::Ended, std::memory_order_release);
    }
}

StereoGain StreamVoice::Gain() const {
    const uint32_t packed = gain_.load(std::memory_order_relaxed);
    return {uint16_t(packed), uint16_t(packed >> 16)};
}

void StreamVoice::SetVoice(const PlayVoice& voice) {
    voice_ = voice;
    gain_.store(Packed(GainOf(voice, int(channels_))), std::memory_order_relaxed);
}

uint64_t StreamVoice::Position() const {
    const uint64_t mixed = ring_.Read() / frameBytes_;
    if (length_ == 0 || mixed < length_ || loops_ == 0) return std::min(mixed, length_ ? length_ : mixed);
    // Past the first pass: each loop lasts from the loop start to the end.
    const uint64_t loopLength = length_ - loopStart_;
    // With length 1000, loop start 400 and 2300 frames mixed, 1300 frames lie in loops of 600: two
    // are done and the position is 500, or 1000 if only two loops were asked for.
    const uint64_t intoLoops = mixed - length_;
    const uint64_t loopsDone = intoLoops / loopLength;
    if (loops_ != LoopForever && loopsDone >= loops_) return length_;
    return loopStart_ + intoLoops % loopLength;
}

std::string StreamVoice::Failure() const {
    const std::lock_guard lock(failureLock_);
    return failure_;
}

}  // namespace sonomerge::detail
