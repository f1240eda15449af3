#include "mixing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mix_gain_kernel.h"
#include "mix_kernel.h"
#include "mix_kernel16.h"
#include "node_pool.h"
#include "positions.h"
#include "sonomerge/error.h"

namespace sonomerge {
namespace {

// The plays of one block, one per open channel that still has something to play.
class Cursors {
public:
    explicit Cursors(const MixSession& session) {
        for (PlayNode* head : session.channels) {
            if (head == ClosedChannel()) continue;
            PlayNode* node = SkipEnded(head, session.mixPosition);
            if (!node) continue;
            loopStarts_[count_] = UnknownLoopStart;
            nodes_[count_++] = node;
        }
    }

    int Count() const { return count_; }
    PlayNode* operator[](int i) const { return nodes_[i]; }

    // Moves every cursor past the plays that have ended by position; drops those that run out.
    void Advance(int64_t position) {
        for (int i = 0; i < count_;) {
            PlayNode* node = SkipEnded(nodes_[i], position);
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
        if (node.params.loops == 0) return played;
        int64_t& loopStart = loopStarts_[i];
        if (loopStart == UnknownLoopStart)
            loopStart = pos - int64_t(uint32_t(played) % uint32_t(node.length));
        else if (pos - loopStart >= node.length)
            loopStart += node.length;
        return pos - loopStart;
    }

private:
    static constexpr int64_t UnknownLoopStart = INT64_MIN;

    static PlayNode* SkipEnded(PlayNode* node, int64_t position) {
        while (node && node->endPosition <= position) node = node->next;
        return node;
    }

    PlayNode* nodes_[ChannelCountMax] = {};
    int64_t loopStarts_[ChannelCountMax];
    int count_ = 0;
};

struct Stretch {
    int64_t length;
    bool playEnds;  // where the stretch ends
};

// count sources of n bytes into target, by the sum-and-clamp rule of the samples' size; with
// gains, each source multiplied by its own.
void MixSources(const platform::WaveFormat& format, uint8_t* target, const uint8_t* const* sources,
                const StereoGain* gains, int count, size_t n) {
    if (format.bitsPerSample != 16)
        return gains ? MixWithGains(target, sources, gains, count, n) : MixSamples(target, sources, count, n);
    // Positions and lengths are whole frames, so every pointer here is on a whole sample.
    const int16_t* samples[ChannelCountMax];
    for (int k = 0; k < count; ++k) samples[k] = reinterpret_cast<const int16_t*>(sources[k]);
    int16_t* words = reinterpret_cast<int16_t*>(target);
    if (gains)
        MixWithGains(words, samples, gains, count, n / sizeof(int16_t));
    else
        MixSamples16(words, samples, count, n / sizeof(int16_t));
}

// Mixes from pos the stretch up to the next start, end or wrap of a play: silence where none
// sounds yet, or none is left. Plays all at unity take the unity mixers, whose bytes they are.
Stretch MixStretch(const platform::WaveFormat& format, Cursors& cursors, int64_t pos, int64_t remaining,
                   uint8_t* target) {
    int64_t end = pos + remaining;
    int64_t firstEnd = INT64_MAX;
    const uint8_t* sources[ChannelCountMax];
    StereoGain gains[ChannelCountMax];
    bool unity = true;
    int count = 0;
    for (int i = 0; i < cursors.Count(); ++i) {
        const PlayNode& node = *cursors[i];
        firstEnd = std::min<int64_t>(firstEnd, node.endPosition);
        if (node.startPosition > pos) {
            end = std::min<int64_t>(end, node.startPosition);
            continue;
        }
        const int64_t offset = cursors.OffsetAt(i, pos);
        if (node.params.loops != 0) end = std::min<int64_t>(end, pos + node.length - offset);
        // In stereo an odd sample is a right one.
        gains[count] = FacingFrom(node.gain, (pos / (format.bitsPerSample / 8)) & 1);
        unity &= node.gain == StereoGain{};
        sources[count++] = node.data + offset;
    }
    end = std::min(end, firstEnd);
    if (count == 0)
        std::memset(target, platform::SilenceByteOf(format), size_t(end - pos));
    else
        MixSources(format, target, sources, unity ? nullptr : gains, count, size_t(end - pos));
    return {end - pos, end == firstEnd};
}

// The finished play goes to its owner's list; the callback window's message wakes the owner once
// every engine call has returned.
void TellFinished(MixSession& session, int channel, PlayToken token) {
    session.finished.push_back({channel, token});
    if (session.finishedPosted || !session.callbackWindow) return;
    session.finishedPosted =
        platform::PostMessage(session.callbackWindow, FinishedPlaysWaiting, platform::WPARAM(0), platform::LPARAM(0));
}

void RetirePlaysEndedBy(MixSession& session, int32_t played) {
    for (int channel = 0; channel < ChannelCountMax; ++channel) {
        PlayNode*& head = session.channels[channel];
        if (head == ClosedChannel()) continue;
        while (head && played >= head->endPosition) {
            PlayNode* finished = head;
            head = finished->next;
            if (finished->params.notifyWindow)
                platform::PostMessage(finished->params.notifyWindow, platform::MM_WOM_DONE, platform::WPARAM(channel),
                                      reinterpret_cast<platform::LPARAM>(finished->wave));
            if (finished->token) TellFinished(session, channel, finished->token);
            session.nodes.Return(finished);
        }
    }
}

}  // namespace

void WriteBlock(MixSession& session, WaveBlock* block) {
    const platform::MMRESULT result = platform::waveOutWrite(session.device, &block->header);
    if (result != platform::MMSYSERR_NOERROR) {
        ReleaseBlock(block);
        UnlinkBlock(session, block);
        // A device that cannot be had will play none of the queued plays: none is left waiting.
        const bool taken = result == platform::MMSYSERR_ALLOCATED;
        if (taken || result == platform::MMSYSERR_NODRIVER) RetireEveryPlay(session);
        if (taken) throw Error(Errc::DeviceBusy, "Resource is already allocated to a process");
        throw Error(Errc::DeviceFailed, "Failed to write block to device");
    }
}

bool MixNextBlock(MixSession& session, WaveBlock* block, bool write) {
    if (!block) return false;
    RebaseBeforeOverflow(session);
    Cursors cursors(session);
    if (cursors.Count() == 0) {
        if (write) ReleaseBlock(block);
        return false;
    }
    int64_t pos = session.mixPosition;
    uint8_t* target = block->samples;
    int64_t remaining = session.blockLength;
    while (remaining > 0) {
        const Stretch stretch = MixStretch(session.format, cursors, pos, remaining, target);
        pos += stretch.length;
        target += stretch.length;
        remaining -= stretch.length;
        if (stretch.playEnds) cursors.Advance(pos);
    }
    session.mixPosition += session.blockLength;
    if (write) {
        AppendBlock(session, block);
        WriteBlock(session, block);
    }
    return true;
}

void RetireFinishedPlays(MixSession& session) { RetirePlaysEndedBy(session, CurrentPlayPosition(session, 1)); }

void RetireEveryPlay(MixSession& session) { RetirePlaysEndedBy(session, MAXINT); }

void RemixRewind(MixSession& session, int32_t /*startPosition*/, PlayNode* /*node*/) {
    // The device lets go of its blocks before they are mixed again, so that no block is
    // rewritten while the device may still be playing it. The reset re-bases the stream to the
    // position being heard, and the blocks are mixed again from there: every play keeps the
    // start it was given, so a new one is heard from its own start and the others go on
    // without a jump.
    ResetDevice(session);
    DrainDeviceQueue(session);
    for (WaveBlock* block = TakeFreeBlock(session); block; block = TakeFreeBlock(session)) {
        if (!MixNextBlock(session, block, false)) {
            ReleaseBlock(block);
            break;
        }
        AppendBlock(session, block);
    }
    platform::waveOutPause(session.device);
    for (WaveBlock* block = session.queueHead; block;) {
        WaveBlock* next = block->next;
        WriteBlock(session, block);
        block = next;
    }
    platform::waveOutRestart(session.device);
}

void RemixDefer(MixSession& session, int32_t /*startPosition*/, PlayNode* node) {
    // Only a play that would start inside the queued blocks is moved: one already due after
    // them (behind its channel's last play, or behind an endless one) keeps its place, or it
    // would sound together with the play before it.
    if (node && node->startPosition < session.mixPosition) {
        const int64_t shift = int64_t(session.mixPosition) - node->startPosition;
        node->startPosition = session.mixPosition;
        if (node->endPosition != MAXINT)
            node->endPosition = int32_t(std::min<int64_t>(int64_t(node->endPosition) + shift, MAXINT));
    }
    ServiceOutput(session);
}

}  // namespace sonomerge
