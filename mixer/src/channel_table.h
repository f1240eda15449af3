#pragma once
// The channel table: the channels with the queues of plays on them (eight for the classic
// entries, as many as a Mixer asks for), the stamps that the any-channel choice compares, the
// ring of requests held back, and the pool of play nodes. Its size is fixed when it is made.

#include <chrono>
#include <cstdint>
#include <vector>

#include "node_pool.h"
#include "play_request.h"
#include "sonomerge/types.h"

namespace sonomerge {

class StreamClock;

// The most channels a table has: a Mixer's limit.
constexpr int32_t ChannelCountLimit = 256;

class ChannelTable {
public:
    // Every channel closed; the plays are of the session's output format. channels is
    // 1..ChannelCountLimit, plays 1..NodePoolSizeMax. With a fade, a play that a flush, a close or
    // a replacing play takes off while it sounds fades out over it.
    explicit ChannelTable(const platform::WaveFormat& format, std::chrono::milliseconds fade = {},
                          int32_t channels = ChannelCountMax, int plays = NodePoolSize);
    ChannelTable(const ChannelTable&) = delete;
    ChannelTable& operator=(const ChannelTable&) = delete;

    bool IsValid(int32_t channel) const { return channel >= 0 && channel < Count(); }
    int32_t Count() const { return int32_t(heads_.size()); }
    int PoolSize() const { return nodes_.Size(); }
    bool IsOpen(int32_t channel) const { return open_[size_t(channel)]; }
    int32_t OpenCount() const { return openCount_; }
    // One channel (ChannelSingle), all of them (ChannelAll) or 0..channel-1 (ChannelCount); raises
    // as SonomergeOpenChannel.
    void Open(int32_t channel, int32_t mode);
    // Drops the queue of the channel, or of every channel with ChannelAll in flags; true when a
    // play went. The play sounding at position fades out from there (FadeOut), the rest go at
    // once. Raises "Invalid channel number" or "The specified channel was not open".
    bool Flush(int32_t channel, uint32_t flags, int64_t at);
    // Closes the flushed channel (or every one with ChannelAll) and drops its held requests.
    void Close(int32_t channel, uint32_t flags);

    // Takes the request on its channel, chosen by Choose and written into request.channel, and
    // holds it back until PlaceHeld; its handle. Raises "Invalid channel number", "The specified
    // channel was not open", or PoolFull ("Not enough memory") when every node is in use.
    PlayHandle Request(PlayRequest& request);
    int FreeNodes() const { return nodes_.FreeCount(); }
    bool HoldsAny() const { return pendingTail_ != nullptr; }
    struct Placed {
        PlayNode* last;  // the last request placed
        bool needRemix;  // one starts inside the blocks already written, or replaced what they hold
    };
    // Queues every held request on its channel in request order; now is the position heard,
    // blocksQueued whether the device holds written blocks.
    Placed PlaceHeld(int32_t now, const StreamClock& clock, bool blocksQueued);

    // The play the handle names while it is held, queued or sounding; null for none, and for one
    // stopped that is still fading out.
    PlayNode* Find(PlayHandle handle) { return Active(nodes_.Find(handle)); }
    const PlayNode* Find(PlayHandle handle) const { return Active(nodes_.Find(handle)); }
    PlayHandle HandleOf(const PlayNode& node) const { return nodes_.HandleOf(node); }

    // The first play queued on the channel; null for an idle or closed one.
    const PlayNode* Queue(int32_t channel) const { return heads_[size_t(channel)]; }
    // No play is queued on any channel.
    bool Idle() const;
    // Whether the first play of some channel's queue counts.
    template <typename Predicate>
    bool AnyFirst(Predicate counts) const {
        for (const PlayNode* head : heads_)
            if (head && counts(*head)) return true;
        return false;
    }
    // The same of the first play still the caller's: a stopped one fading out is passed over.
    template <typename Predicate>
    bool AnyFirstActive(Predicate counts) const {
        for (const PlayNode* node : heads_) {
            while (node && node->fadingOut) node = node->next;
            if (node && counts(*node)) return true;
        }
        return false;
    }

    // Gives the play a new voice from position at on, its gain moving there over ramp bytes (0: a
    // step); nothing for a stale handle. A play not yet heard by then takes it at its start, after
    // its fade-in if it has one.
    void SetVoice(PlayHandle handle, const PlayVoice& voice, int64_t at, int32_t ramp);
    // A queued play heard before position at fades out over bytes from there and ends with its
    // fade: it is no longer found, told of, or announced. False, and nothing changes, for a play
    // with nothing left to hear there, or no fade.
    bool FadeOut(PlayNode& node, int64_t at, int32_t bytes) const;
    // Whole frames of the output format in the time.
    int32_t BytesOf(std::chrono::milliseconds time) const;
    // A play that would start before position starts there instead, its end (and fade-in) as much later.
    static void StartNoEarlierThan(PlayNode& node, int32_t position);

    // Takes every queued play that drop picks off the channels; true when one went.
    template <typename Predicate>
    bool DropQueued(Predicate drop) {
        bool dropped = false;
        for (PlayNode*& head : heads_) {
            for (PlayNode** link = &head; *link;) {
                PlayNode* node = *link;
                if (!drop(*node)) {
                    link = &node->next;
                    continue;
                }
                *link = node->next;
                nodes_.Return(node);
                dropped = true;
            }
        }
        return dropped;
    }
    // Takes the queued plays of the wave off the channels, but for one heard at position at,
    // which fades out from there (FadeOut) and stays until its fade ends, as one already fading
    // out does.
    struct WaveDropped {
        bool dropped;  // a play went
        bool fading;   // a play still reads the wave
    };
    WaveDropped DropWave(const MixWave* wave, int64_t at);
    // Whether a queued play reads the wave.
    bool Reads(const MixWave* wave) const;
    // Drops the held requests that drop picks.
    template <typename Predicate>
    void DropHeld(Predicate drop) {
        for (PlayNode* node = TakeHeld(); node;) {
            PlayNode* next = node->next;
            if (drop(*node))
                nodes_.Return(node);
            else
                Hold(node);
            node = next;
        }
    }

    // Takes off the front of every queue the plays heard to their end by played; told(node)
    // gets each before its node goes back to the pool.
    template <typename Told>
    void RetireEndedBy(int32_t played, Told told) {
        for (PlayNode*& head : heads_) {
            while (head && played >= head->endPosition) {
                PlayNode* finished = head;
                head = finished->next;
                told(*finished);
                nodes_.Return(finished);
            }
        }
    }

    // As RetireEndedBy, in the order of the plays' ends (the earliest first; channel order
    // between plays that end together), for a driver that retires many ends at once.
    template <typename Told>
    void RetireInEndOrder(int32_t played, Told told) {
        for (;;) {
            PlayNode** first = nullptr;
            for (PlayNode*& head : heads_)
                if (head && played >= head->endPosition && (!first || head->endPosition < (*first)->endPosition))
                    first = &head;
            if (!first) return;
            PlayNode* finished = *first;
            *first = finished->next;
            told(*finished);
            nodes_.Return(finished);
        }
    }

    // Plays queued behind an endless play have no start. Once it is gone, those now behind a play
    // of known end, or first on their channel, are placed as if queued now, never before
    // earliest; true when one was. Those behind another endless play wait for that one in turn.
    bool PlaceReleased(int32_t earliest, const StreamClock& clock);

    // Every queued play moves distance bytes earlier with the stream (StreamClock::MoveBack).
    void MoveBack(int32_t distance, const StreamClock& clock);

private:
    friend struct EngineProbe;

    // The one place a play's channel is chosen; raises "Invalid channel number" for a given
    // channel out of range. The choice may name a closed channel: queuing on it raises.
    int32_t Choose(ChannelChoice choice, int32_t channel) const;
    // Counts a request on the channel, for the any-channel choice.
    void Stamp(int32_t channel);
    void Hold(PlayNode* node);
    void GiveVoice(PlayNode& node, const PlayVoice& voice) const;
    static PlayNode* Active(PlayNode* node) { return node && !node->fadingOut ? node : nullptr; }
    static const PlayNode* Active(const PlayNode* node) { return node && !node->fadingOut ? node : nullptr; }
    // Empties the queue but for the play sounding at position at, which fades out as the first.
    void DropAllButFading(PlayNode*& head, int64_t at);
    // The held requests in request order, taken off the ring.
    PlayNode* TakeHeld();
    void OpenClosed(int32_t count);
    int32_t LeastRecent(int32_t candidate) const;
    // Queues one request on its channel; true when the written blocks must be re-mixed.
    bool Place(PlayNode* node, int32_t now, const StreamClock& clock, bool blocksQueued);

    platform::WaveFormat format_;
    int32_t fadeBytes_;
    std::vector<PlayNode*> heads_;  // null for an idle or closed channel
    std::vector<uint8_t> open_;
    int32_t openCount_ = 0;
    std::vector<int32_t> stamps_;
    int32_t playCounter_ = 0;
    PlayNode* pendingTail_ = nullptr;  // the ring of held requests, by its last
    NodePool nodes_;
};

}  // namespace sonomerge
