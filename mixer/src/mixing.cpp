// The stream: mixing the next block from the queued plays, the stream's done messages that
// retire the plays heard and fill the blocks again, and re-mixing the written blocks when a play
// must be heard sooner than they allow.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

#include "mix_gain_kernel.h"
#include "mix_kernel.h"
#include "mix_kernel16.h"
#include "mix_many.h"
#include "mix_ramp_kernel.h"
#include "mix_room.h"
#include "session.h"

namespace sonomerge {
namespace {

// The plays of one block, one per open channel that still has something to play; the queues are
// the channel table's or a snapshot of it. They are kept in the room given, which has a place
// for every channel.
class Cursors {
public:
    template <class Queues>
    Cursors(const Queues& channels, MixRoom& room, int32_t mixPosition)
        : nodes_(room.nodes.data()), loopStarts_(room.loopStarts.data()) {
        for (int channel = 0; channel < channels.Count(); ++channel) {
            const PlayNode* node = SkipEnded(channels.Queue(channel), mixPosition);
            if (!node) continue;
            loopStarts_[count_] = UnknownLoopStart;
            nodes_[count_++] = node;
        }
    }

    int Count() const { return count_; }
    const PlayNode* operator[](int i) const { return nodes_[i]; }

    // Moves every cursor past the plays that have ended by position; drops those that run out.
    void Advance(int64_t position) {
        for (int i = 0; i < count_;) {
            const PlayNode* node = SkipEnded(nodes_[i], position);
            if (node != nodes_[i]) loopStarts_[i] = UnknownLoopStart;
            nodes_[i] = node;
            if (node) {
                ++i;
            } else {
                --count_;
                nodes_[i] = nodes_[count_];
                loopStarts_[i] = loopStarts_[count_];
            }
        }
    }

    // Where play i, started by pos, is read at pos. A looping play's place is found with one
    // division in a block; from there on the start of its current loop moves on by its length
    // each time a stretch has ended where the wave starts over.
    int64_t OffsetAt(int i, int64_t pos) {
        const PlayNode& node = *nodes_[i];
        const int64_t played = pos - node.startPosition;
        if (node.loops == 0) return played;
        int64_t& loopStart = loopStarts_[i];
        if (loopStart == UnknownLoopStart)
            loopStart = pos - int64_t(uint32_t(played) % uint32_t(node.length));
        else if (pos - loopStart >= node.length)
            loopStart += node.length;
        return pos - loopStart;
    }

private:
    static constexpr int64_t UnknownLoopStart = INT64_MIN;

    static const PlayNode* SkipEnded(const PlayNode* node, int64_t position) {
        while (node && node->endPosition <= position) node = node->next;
        return node;
    }

    const PlayNode** nodes_;
    int64_t* loopStarts_;
    int count_ = 0;
};

struct Stretch {
    int64_t length;
    bool playEnds;  // where the stretch ends
};

// count sources of n bytes into target, by the sum-and-clamp rule of the samples' size; with
// gains, each source multiplied by its own. Past what the kernels take at once, in groups.
void MixSources(const platform::WaveFormat& format, uint8_t* target, const uint8_t* const* sources,
                const StereoGain* gains, int count, size_t n) {
    if (count > MixKernelSources) {
        if (format.bitsPerSample != 16) return MixManySources(target, sources, gains, count, n);
        return MixManySources16(reinterpret_cast<int16_t*>(target), sources, gains, count, n / sizeof(int16_t));
    }
    if (format.bitsPerSample != 16)
        return gains ? MixWithGains(target, sources, gains, count, n) : MixSamples(target, sources, count, n);
    // Positions and lengths are whole frames, so every pointer here is on a whole sample.
    const int16_t* samples[MixKernelSources];
    for (int k = 0; k < count; ++k) samples[k] = reinterpret_cast<const int16_t*>(sources[k]);
    int16_t* words = reinterpret_cast<int16_t*>(target);
    if (gains)
        MixWithGains(words, samples, gains, count, n / sizeof(int16_t));
    else
        MixSamples16(words, samples, count, n / sizeof(int16_t));
}

// count sources of n bytes from pos into target, each at its gain, whose ramp (GainRamp) moves
// there or holds still for the whole stretch.
void MixRamps(const platform::WaveFormat& format, MixRoom& room, uint8_t* target, const uint8_t* const* sources,
              const PlayNode* const* plays, int count, int64_t pos, size_t n) {
    const int frameBytes = format.blockAlign;
    RampedGain* gains = room.ramps.data();
    for (int k = 0; k < count; ++k) {
        const GainRamp& ramp = plays[k]->ramp;
        if (!ramp.MovesAt(pos)) {
            gains[k].from = gains[k].to = ramp.At(plays[k]->gain, pos, frameBytes);
            continue;
        }
        gains[k] = {.from = ramp.from,
                    .to = plays[k]->gain,
                    .step = (pos - ramp.begin) / frameBytes,
                    .steps = (ramp.end - ramp.begin) / frameBytes};
    }
    const int sampleBytes = format.bitsPerSample / 8;
    const RampLayout layout{.channels = format.channels,
                            .startsOnRight = format.channels == 2 && (pos / sampleBytes) & 1};
    if (sampleBytes == 1) return MixWithRamps(target, sources, gains, count, n, layout);
    const int16_t** samples = room.samples.data();
    for (int k = 0; k < count; ++k) samples[k] = reinterpret_cast<const int16_t*>(sources[k]);
    MixWithRamps(reinterpret_cast<int16_t*>(target), samples, gains, count, n / sizeof(int16_t), layout);
}

// Mixes from pos the stretch up to the next start, end or wrap of a play, or the next start or
// end of a ramp of its gain: silence where none sounds yet, or none is left. Plays all at unity
// take the unity mixers, whose bytes they are; a gain on its way takes the ramp mixers.
Stretch MixStretch(const platform::WaveFormat& format, Cursors& cursors, MixRoom& room, int64_t pos, int64_t remaining,
                   uint8_t* target) {
    int64_t end = pos + remaining;
    int64_t firstEnd = INT64_MAX;
    const uint8_t** sources = room.sources.data();
    const PlayNode** plays = room.plays.data();
    StereoGain* gains = room.gains.data();
    bool unity = true;
    bool ramps = false;
    int count = 0;
    for (int i = 0; i < cursors.Count(); ++i) {
        const PlayNode& node = *cursors[i];
        firstEnd = std::min<int64_t>(firstEnd, node.endPosition);
        if (node.startPosition > pos) {
            end = std::min<int64_t>(end, node.startPosition);
            continue;
        }
        const int64_t offset = cursors.OffsetAt(i, pos);
        if (node.loops != 0) end = std::min<int64_t>(end, pos + node.length - offset);
        end = std::min(end, node.ramp.NextEdge(pos));
        ramps |= node.ramp.MovesAt(pos);
        const StereoGain gain = node.ramp.At(node.gain, pos, format.blockAlign);
        // In stereo an odd sample is a right one.
        gains[count] = FacingFrom(gain, (pos / (format.bitsPerSample / 8)) & 1);
        unity &= gain == StereoGain{};
        plays[count] = &node;
        sources[count++] = node.data + offset;
    }
    end = std::min(end, firstEnd);
    if (count == 0)
        std::memset(target, platform::SilenceByteOf(format), size_t(end - pos));
    else if (ramps)
        MixRamps(format, room, target, sources, plays, count, pos, size_t(end - pos));
    else
        MixSources(format, target, sources, unity ? nullptr : gains, count, size_t(end - pos));
    return {end - pos, end == firstEnd};
}

// Mixes length bytes from pos on into target; false, with nothing written, when no play is left.
template <class Queues>
bool MixPlays(const platform::WaveFormat& format, const Queues& queues, MixRoom& room, int64_t pos, uint8_t* target,
              int64_t length) {
    Cursors cursors(queues, room, int32_t(pos));
    if (cursors.Count() == 0) return false;
    for (int64_t remaining = length; remaining > 0;) {
        const Stretch stretch = MixStretch(format, cursors, room, pos, remaining, target);
        pos += stretch.length;
        target += stretch.length;
        remaining -= stretch.length;
        if (stretch.playEnds) cursors.Advance(pos);
    }
    return true;
}

}  // namespace

// The finished play goes to its owner's list; the callback window's message wakes the owner once
// every engine call has returned.
void MixSession::TellFinished(int channel, PlayHandle play) {
    finished_.push_back({channel, play});
    WakeOwner();
}

void MixSession::WakeOwner() {
    const platform::HWND window = NoticeWindow();
    if (!window || finishedPosted_.exchange(true)) return;
    if (!platform::PostMessage(window, FinishedPlaysWaiting, platform::WPARAM(0), platform::LPARAM(0)))
        finishedPosted_ = false;
}

void MixSession::RetireEndedBy(int32_t played) {
    const auto told = [this](const PlayNode& finished) {
        if (finished.notifyWindow)
            platform::PostMessage(finished.notifyWindow, platform::MM_WOM_DONE, platform::WPARAM(finished.channel),
                                  reinterpret_cast<platform::LPARAM>(finished.wave));
        if (finished.announce) TellFinished(finished.channel, channels_.HandleOf(finished));
    };
    // A callback ends many plays at once: their notices come in the order they ended.
    if (OnCallbackPath())
        channels_.RetireInEndOrder(played, told);
    else
        channels_.RetireEndedBy(played, told);
}

void MixSession::WriteBlock(WaveBlock* block) {
    const platform::MMRESULT result = blocks_.Write(block);
    if (result == platform::MMSYSERR_NOERROR) return;
    // A device that cannot be had will play none of the queued plays: none is left waiting.
    const bool taken = result == platform::MMSYSERR_ALLOCATED;
    if (taken || result == platform::MMSYSERR_NODRIVER) RetireEveryPlay();
    if (taken) throw Error(Errc::DeviceBusy, "Resource is already allocated to a process");
    throw Error(Errc::DeviceFailed, "Failed to write block to device");
}

void MixSession::RebaseBeforeOverflow() {
    const int32_t distance = clock_.RebaseDistance();
    if (distance == 0) return;
    // Every queued play, the mix position and both clocks alike, so that nothing heard changes.
    clock_.MoveBack(distance);
    channels_.MoveBack(distance, clock_);
}

bool MixSession::MixNextBlock(WaveBlock* block, bool write) {
    if (!block) return false;
    RebaseBeforeOverflow();
    const int32_t blockLength = blocks_.BlockLength();
    if (!MixPlays(Format(), channels_, room_, clock_.MixPosition(), block->samples, blockLength)) {
        if (write) BlockRing::Release(block);
        return false;
    }
    clock_.Advance(blockLength);
    if (write) {
        blocks_.Append(block);
        WriteBlock(block);
    }
    return true;
}

void MixSession::MixCallback(uint8_t* out, size_t bytes) {
    int32_t from;
    {
        const std::lock_guard handOver(handOver_);
        RebaseBeforeOverflow();
        from = clock_.MixPosition();
        snapshot_.Take(channels_, from, int32_t(from + int64_t(bytes)));
        clock_.Advance(int32_t(bytes));
        mixedBytes_ += bytes;
        RetireEndedBy(clock_.MixPosition());
        TakeStreams(bytes);
        mixing_.store(true, std::memory_order_relaxed);
    }
    // A call for no bytes (a render of none) only retires; out may be null then.
    if (bytes > 0) {
        const bool played = MixPlays(Format(), snapshot_, room_, from, out, int64_t(bytes));
        if (streamSnapshotCount_ > 0)
            MixStreams(out, bytes, played);
        else if (!played)
            std::memset(out, platform::SilenceByteOf(Format()), bytes);
    }
    mixing_.store(false, std::memory_order_release);
}

void MixSession::TakeStreams(size_t bytes) {
    streamSnapshotCount_ = 0;
    for (auto stream = streams_.begin(); stream != streams_.end();) {
        detail::StreamVoice* voice = stream->get();
        streamSnapshot_[streamSnapshotCount_++] = voice;
        // Decoded to its end, and the rest is in this buffer: it ends here, and is told so.
        if (voice->DecodingDone() && voice->Ring().Held() <= bytes) {
            endedStreams_.push_back(std::move(*stream));
            stream = streams_.erase(stream);
            WakeOwner();
        } else {
            ++stream;
        }
    }
}

void MixSession::MixStreams(uint8_t* out, size_t bytes, bool played) {
    const platform::WaveFormat& format = Format();
    const size_t frameBytes = format.blockAlign;
    const int count = streamSnapshotCount_;
    // One piece for every stream, and one for the mix they join.
    const size_t pieceBytes = streamScratch_.size() / size_t(StreamsMax + 1) / frameBytes * frameBytes;
    uint8_t* const joined = streamScratch_.data() + size_t(StreamsMax) * pieceBytes;
    for (size_t done = 0; done < bytes;) {
        const size_t n = std::min(pieceBytes, bytes - done);
        uint8_t* const target = out + done;
        // Each stream's next bytes, across the ring's end; what the decoder has not made yet is
        // silence, an underrun unless the stream ends here.
        for (int k = 0; k < count; ++k) {
            detail::StreamVoice& voice = *streamSnapshot_[k];
            uint8_t* piece = streamScratch_.data() + size_t(k) * pieceBytes;
            size_t got = 0;
            while (got < n) {
                const std::span<const uint8_t> readable = voice.Readable();
                if (readable.empty()) break;
                const size_t take = std::min(n - got, readable.size());
                std::memcpy(piece + got, readable.data(), take);
                voice.Consume(take);
                got += take;
            }
            if (got == n) continue;
            std::memset(piece + got, platform::SilenceByteOf(format), n - got);
            if (!voice.DecodingDone()) voice.CountUnderrun((n - got) / frameBytes);
        }
        // Summed once with the plays' mix, clamped once.
        const uint8_t* sources[StreamsMax + 1];
        StereoGain gains[StreamsMax + 1];
        int sourceCount = 0;
        bool unity = true;
        if (played) {
            std::memcpy(joined, target, n);
            gains[sourceCount] = StereoGain{};
            sources[sourceCount++] = joined;
        }
        for (int k = 0; k < count; ++k) {
            gains[sourceCount] = streamSnapshot_[k]->Gain();
            unity &= gains[sourceCount] == StereoGain{};
            sources[sourceCount++] = streamScratch_.data() + size_t(k) * pieceBytes;
        }
        MixSources(format, target, sources, unity ? nullptr : gains, sourceCount, n);
        done += n;
    }
}

void MixSession::lost() noexcept {
    const std::lock_guard handOver(handOver_);
    lost_ = true;
    RetireEveryPlay();
}

int64_t MixSession::BytesToNextEnd(int64_t limit) const {
    const int32_t mixPosition = clock_.MixPosition();
    const int64_t frameBytes = Format().blockAlign;
    for (int channel = 0; channel < channels_.Count(); ++channel) {
        const PlayNode* head = channels_.Queue(channel);
        if (!head || head->endPosition == MAXINT) continue;
        const int64_t left = std::max<int64_t>(int64_t(head->endPosition) - mixPosition, 0);
        limit = std::min(limit, (left + frameBytes - 1) / frameBytes * frameBytes);
    }
    return limit;
}

void MixSession::FillFreeBlocks() {
    while (MixNextBlock(blocks_.TakeFree(), true)) {}
}

void MixSession::ServiceOutput() {
    // Blocks that a lost device handed back were never heard, and neither will their plays be.
    if (blocks_.TakeBackDone())
        RetireEveryPlay();
    else
        RetireFinishedPlays();
    FillFreeBlocks();
}

platform::LRESULT MixSession::CallbackWindowProc(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                                 platform::LPARAM lParam) {
    auto* session = static_cast<MixSession*>(platform::GetWindowUserData(window));
    if (message == FinishedPlaysWaiting) {
        session->finishedPosted_.store(false);
        // A copy: the owner may end the session from inside, and with it this function.
        if (const std::function<void()> wakeUp = session->wakeUp_) wakeUp();
        return 0;
    }
    if (message != platform::MM_WOM_DONE) return platform::DefWindowProc(window, message, wParam, lParam);
    // Nobody waits for this message: a failure is told and the stream goes on.
    try {
        session->ServiceOutput();
    } catch (const ESonomergeError& error) {
        std::fprintf(stderr, "sonomerge: %s\n", error.what());
    }
    return 0;
}

void MixSession::ResetDevice() {
    const int32_t heard = Heard();
    blocks_.Reset();
    clock_.Rebase(blocks_.Device(), heard);
}

void MixSession::Remix(PlayNode* last) {
    switch (settings_.remix) {
        case RemixStrategyKind::Rewind:
            return RemixRewind();
        case RemixStrategyKind::Defer:
            return RemixDefer(last);
    }
}

void MixSession::RemixRewind() {
    // The device lets go of its blocks before they are mixed again, so that no block is
    // rewritten while the device may still be playing it. The reset re-bases the stream to the
    // position being heard, and the blocks are mixed again from there: every play keeps the
    // start it was given, so a new one is heard from its own start and the others go on
    // without a jump.
    ResetDevice();
    blocks_.Drain();
    for (WaveBlock* block = blocks_.TakeFree(); block; block = blocks_.TakeFree()) {
        if (!MixNextBlock(block, false)) {
            BlockRing::Release(block);
            break;
        }
        blocks_.Append(block);
    }
    blocks_.Pause();
    for (WaveBlock* block = blocks_.First(); block;) {
        WaveBlock* next = block->next;
        WriteBlock(block);
        block = next;
    }
    blocks_.Restart();
}

void MixSession::RemixDefer(PlayNode* last) {
    // Only a play that would start inside the queued blocks is moved: one already due after
    // them (behind its channel's last play, or behind an endless one) keeps its place, or it
    // would sound together with the play before it.
    if (last) ChannelTable::StartNoEarlierThan(*last, clock_.MixPosition());
    ServiceOutput();
}

}  // namespace sonomerge
