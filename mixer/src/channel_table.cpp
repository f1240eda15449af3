/*
 * Keeps a queue of plays for each channel and works out where in the output stream each one starts
 * and ends. A request goes from Request, which picks a channel and fills a pool node, onto a ring
 * of held requests, and PlaceHeld later moves the ring onto the channel queues. Positions are
 * bytes of the stream, and MAXINT marks a start not yet known or an end out of reach. Flush, a
 * replacing play and DropWave share FadeOut, so a node may stay queued after its play was stopped.
 * Held nodes and queued nodes are separate sets: what clears one leaves the other alone.
 */
#include "channel_table.h"

#include <algorithm>

#include "messages.h"
#include "sonomerge/error.h"
#include "stream_clock.h"

namespace sonomerge {
namespace {

// The node must not be null, and its list must end in null: on the ring that Hold builds this loop
// would not stop.
PlayNode* LastOf(PlayNode* node) {
    while (node->next) node = node->next;
    return node;
}

// A play given its start ramps up from silence there when it fades in.
void StartFadeIn(PlayNode& node) {
    // A play still waiting for its start has MAXINT there and gets no ramp yet; whatever places it
    // later calls this again. The end is summed in 64 bits because a start near MAXINT plus the
    // fade would overflow an int32_t.
    if (node.fadeIn > 0 && node.startPosition != MAXINT)
        node.ramp = {.from = {0, 0}, .begin = node.startPosition, .end = int64_t(node.startPosition) + node.fadeIn};
}

template <typename Visit>
void ForEachChannel(int32_t channel, bool all, int32_t count, Visit visit) {
    if (!all) return visit(channel);
    for (int each = 0; each < count; ++each) visit(each);
}

}  // namespace

// fadeBytes_ comes from BytesOf, which reads format_, so format_ must stay declared before
// fadeBytes_ in the class: members are initialised in the order of declaration.
ChannelTable::ChannelTable(const platform::WaveFormat& format, std::chrono::milliseconds fade, int32_t channels,
                           int plays)
    : format_(format), fadeBytes_(BytesOf(fade)), heads_(size_t(channels)), open_(size_t(channels)),
      stamps_(size_t(channels)), nodes_(plays) {}

// Channels already open are skipped rather than refused, so openCount_ counts each of them once.
void ChannelTable::OpenClosed(int32_t count) {
    for (int channel = count - 1; channel >= 0; --channel) {
        if (open_[channel]) continue;
        open_[channel] = true;
        ++openCount_;
    }
}

void ChannelTable::Open(int32_t channel, int32_t mode) {
    if (mode > ChannelCount) throw Error(Errc::InvalidArgument, "Invalid Flags");
    if (mode == ChannelSingle && !IsValid(channel)) throw Error(Errc::InvalidArgument, messages::InvalidChannel);
    if (mode == ChannelCount && (channel < 1 || channel > Count()))
        throw Error(Errc::InvalidArgument, "Invalid number of channels");
    switch (mode) {
        case ChannelSingle:
            if (open_[size_t(channel)]) throw Error(Errc::ChannelAlreadyOpen, "The channel has already been opened");
            open_[size_t(channel)] = true;
            ++openCount_;
            return;
        case ChannelAll:
            return OpenClosed(Count());
        case ChannelCount:
            return OpenClosed(channel);
        default:
            throw Error(Errc::InvalidArgument, "Invalid flag");
    }
}

// Leaves at most one node on the queue. The first play that has not ended by at decides: it either
// sounds and can fade, or has not begun, and then those behind it have nothing to fade either.
void ChannelTable::DropAllButFading(PlayNode*& head, int64_t at) {
    PlayNode* fading = nullptr;
    for (PlayNode** link = &head; *link; link = &(*link)->next) {
        if ((*link)->endPosition <= at) continue;
        if (FadeOut(**link, at, fadeBytes_)) {
            // The fading node is unlinked before the rest goes back to the pool, or ReturnList
            // would hand back a node that is still to be heard. When it was the only node, head is
            // null by then.
            fading = *link;
            *link = fading->next;
        }
        break;
    }
    nodes_.ReturnList(head);
    head = fading;
    // Its next still points at nodes just returned to the pool.
    if (fading) fading->next = nullptr;
}

// The result is also true when the only change is that a play began to fade, since the written
// blocks still hold it at full level. With ChannelAll closed channels raise nothing.
bool ChannelTable::Flush(int32_t channel, uint32_t flags, int64_t at) {
    const bool all = flags & ChannelAll;
    if (!all) {
        if (!IsValid(channel)) throw Error(Errc::InvalidArgument, messages::InvalidChannel);
        if (!open_[channel]) throw Error(Errc::ChannelNotOpen, messages::ChannelNotOpen);
    }
    bool dropped = false;
    ForEachChannel(channel, all, Count(), [&](int each) {
        PlayNode*& head = heads_[each];
        if (!head) return;
        DropAllButFading(head, at);
        dropped = true;
    });
    return dropped;
}

// Touches neither heads_ nor the range of channel, so Flush has to come first, which checks the
// channel and empties the queue. A play that Flush left fading stays on the closed channel's queue
// until it is retired.
void ChannelTable::Close(int32_t channel, uint32_t flags) {
    ForEachChannel(channel, flags & ChannelAll, Count(), [&](int each) {
        if (!open_[each]) return;
        open_[each] = false;
        --openCount_;
        // A held request must not reach a channel that is gone.
        DropHeld([each](const PlayNode& node) { return node.channel == each; });
    });
}

// The least recently requested open channel, compared from the candidate on; an idle
// candidate ends the search.
int32_t ChannelTable::LeastRecent(int32_t candidate) const {
    // With stamps 5, 3, 4 on three busy open channels and candidate 0, channel 1 takes over (3 <
    // 5) and channel 2 does not (4 < 3 fails), giving 1. Equal stamps keep the present candidate.
    // A closed starting candidate can survive the loop.
    for (int channel = 0; channel < Count(); ++channel) {
        if (!open_[channel]) continue;
        if (open_[candidate] && !heads_[candidate]) break;
        if (channel != candidate && stamps_[channel] < stamps_[candidate]) candidate = channel;
    }
    return candidate;
}

int32_t ChannelTable::Choose(ChannelChoice choice, int32_t channel) const {
    switch (choice) {
        case ChannelChoice::LeastRecent:
            return LeastRecent(0);
        case ChannelChoice::LeastRecentOpen: {
            // Starting from the first open channel makes the result an open one, because
            // LeastRecent only ever moves to open channels. With none open the answer is 0, which
            // Request then refuses.
            int32_t first = 0;
            while (first < Count() && !open_[size_t(first)]) ++first;
            return first < Count() ? LeastRecent(first) : 0;
        }
        case ChannelChoice::Given:
            break;
    }
    if (!IsValid(channel)) throw Error(Errc::InvalidArgument, messages::InvalidChannel);
    return channel;
}

void ChannelTable::Stamp(int32_t channel) {
    // Added as unsigned because signed overflow is undefined behaviour; the count wraps instead.
    playCounter_ = int32_t(uint32_t(playCounter_) + 1);
    stamps_[channel] = playCounter_;
}

// request.wave must not be null, as its header is read here. The chosen channel is written back
// and stamped before the checks, so a request refused as not open or for want of a node still
// counts in later choices. No node is taken until the channel has passed, so a refusal leaks none.
PlayHandle ChannelTable::Request(PlayRequest& request) {
    const int32_t channel = Choose(request.choice, request.channel);
    request.channel = channel;
    Stamp(channel);
    if (!open_[channel]) throw Error(Errc::ChannelNotOpen, messages::ChannelNotOpen);
    PlayNode* node = nodes_.Take();
    if (!node) throw Error(Errc::PoolFull, "Not enough memory");
    MixWave* wave = request.wave;
    node->wave = wave;
    node->channel = channel;
    node->loops = request.loops;
    node->start = request.start;
    node->replace = request.replace;
    node->announce = request.announce;
    node->notifyWindow = request.notifyWindow;
    // Placed later: until then it has no start, nor anything heard.
    node->startPosition = node->endPosition = MAXINT;
    node->fadingOut = false;
    node->ramp = {};
    node->fadeIn = BytesOf(request.fadeIn);
    // Whole frames only: a half frame at the end of a looped stereo wave would swap its sides.
    const uint32_t frameBytes = std::max<uint16_t>(format_.blockAlign, 1);
    // With 4-byte frames a buffer of 4099 bytes gives 1024 whole frames, 4096 bytes. The lower
    // bound of 1 above keeps a zero blockAlign from dividing by zero.
    node->length = int32_t(std::min<uint32_t>(wave->header.bufferLength, MAXINT) / frameBytes * frameBytes);
    // The node points into the wave's own buffer, so that buffer must outlive every node that
    // names it; Reads tells whether a queued one does.
    node->data = wave->header.data;
    GiveVoice(*node, request.voice);
    Hold(node);
    return nodes_.HandleOf(*node);
}

void ChannelTable::GiveVoice(PlayNode& node, const PlayVoice& voice) const {
    node.voice = voice;
    node.gain = GainOf(voice, format_.channels);
}

void ChannelTable::SetVoice(PlayHandle handle, const PlayVoice& voice, int64_t at, int32_t ramp) {
    PlayNode* node = Find(handle);
    if (!node) return;
    if (node->startPosition < at) {
        // The present level is worked out from the old gain, so this must precede GiveVoice, which
        // overwrites it. A play not started by at skips this and keeps its fade-in, which then
        // rises to the new gain.
        const StereoGain now = node->ramp.At(node->gain, at, format_.blockAlign);
        node->ramp = {.from = now, .begin = at, .end = at + ramp};
    }
    GiveVoice(*node, voice);
}

// With start 1000, end 5000, at 2000 and bytes 500 the ramp runs from 2000 to 2500 and the play
// now ends at 2500. An end that comes sooner is kept, so fading a play again never lengthens it.
// The ramp reads the gain before it is zeroed.
bool ChannelTable::FadeOut(PlayNode& node, int64_t at, int32_t bytes) const {
    if (bytes <= 0 || node.startPosition >= at || node.endPosition <= at) return false;
    node.ramp = {.from = node.ramp.At(node.gain, at, format_.blockAlign), .begin = at, .end = at + bytes};
    node.gain = {0, 0};
    node.endPosition = int32_t(std::min<int64_t>(node.endPosition, at + bytes));
    node.fadingOut = true;
    node.announce = false;
    node.notifyWindow = nullptr;
    return true;
}

int32_t ChannelTable::BytesOf(std::chrono::milliseconds time) const {
    // At 44100 samples a second and 4-byte frames, 5 ms is 220.5 frames, cut to 220, so 880 bytes.
    // A negative time gives 0.
    const int64_t frames = int64_t(format_.samplesPerSec) * time.count() / 1000;
    return int32_t(std::clamp<int64_t>(frames * format_.blockAlign, 0, MAXINT / 2));
}

// Moving a play from 1000..5000 to position 1600 gives 1600..5600. An unplaced play is left alone,
// as its MAXINT start is not before any position, and a MAXINT end stays as it is.
void ChannelTable::StartNoEarlierThan(PlayNode& node, int32_t position) {
    if (node.startPosition >= position) return;
    const int64_t shift = int64_t(position) - node.startPosition;
    node.startPosition = position;
    if (node.endPosition != MAXINT)
        node.endPosition = int32_t(std::min<int64_t>(int64_t(node.endPosition) + shift, MAXINT));
    StartFadeIn(node);
}

// pendingTail_ is the newest request and its next the oldest, so one pointer serves both adding
// and taking in order: after A, B, C the tail is C and C->next is A. It overwrites node->next, so
// a caller walking a list must read that first.
void ChannelTable::Hold(PlayNode* node) {
    if (!pendingTail_) {
        node->next = node;
    } else {
        node->next = pendingTail_->next;
        pendingTail_->next = node;
    }
    pendingTail_ = node;
}

PlayNode* ChannelTable::TakeHeld() {
    if (!pendingTail_) return nullptr;
    PlayNode* first = pendingTail_->next;
    pendingTail_->next = nullptr;
    pendingTail_ = nullptr;
    return first;
}

// Besides choosing the start, this decides whether blocks already written must be mixed again:
// they must when the play starts before the mix position, or when it replaces sound they may hold.
bool ChannelTable::Place(PlayNode* node, int32_t now, const StreamClock& clock, bool blocksQueued) {
    PlayNode*& head = heads_[node->channel];
    const bool immediate = node->start != PlayStart::AfterWritten;
    const int32_t mixPosition = clock.MixPosition();
    int64_t start;
    bool needRemix;
    if (node->replace) {
        start = immediate ? now : mixPosition;
        // Needed wherever the new play starts, since the written blocks may still contain the
        // replaced plays.
        needRemix = blocksQueued;
        // What sounds there fades out first, and the play follows its fade.
        DropAllButFading(head, start);
        if (head) {
            head->next = node;
            start = clock.StartBehind(head->endPosition);
        } else {
            head = node;
        }
    } else if (head) {
        PlayNode* last = LastOf(head);
        last->next = node;
        int32_t behind = clock.StartBehind(last->endPosition);
        // Say StartBehind gives 3000, the position heard is 5000 and the mix position 8000.
        // NotBeforeHeard then starts at 5000 and needs a re-mix, while AfterWritten starts at 8000
        // and needs none.
        if (node->start == PlayStart::NotBeforeHeard) behind = std::max(behind, now);
        start = immediate ? behind : std::max(mixPosition, behind);
        needRemix = mixPosition > start;
    } else {
        head = node;
        start = immediate ? now : mixPosition;
        needRemix = mixPosition > start;
    }
    node->startPosition = int32_t(start);
    node->endPosition = clock.EndPositionOf(start, node->loops, node->length);
    StartFadeIn(*node);
    return needRemix;
}

ChannelTable::Placed ChannelTable::PlaceHeld(int32_t now, const StreamClock& clock, bool blocksQueued) {
    Placed placed{nullptr, false};
    for (PlayNode* node = TakeHeld(); node;) {
        PlayNode* next = node->next;
        // Cleared because Place appends this node and LastOf relies on a null end; the ring's
        // order was saved in next just above.
        node->next = nullptr;
        // The |= evaluates Place each time; a short-circuiting || would leave later requests
        // unplaced.
        placed.needRemix |= Place(node, now, clock, blocksQueued);
        placed.last = node;
        node = next;
    }
    return placed;
}

bool ChannelTable::PlaceReleased(int32_t earliest, const StreamClock& clock) {
    bool placed = false;
    for (PlayNode* head : heads_) {
        const PlayNode* previous = nullptr;
        for (PlayNode* node = head; node; previous = node, node = node->next) {
            // Going front to back lets one pass place a chain: once a waiting play gets a known
            // end, the one behind it qualifies next. If that play is itself endless, its end is
            // MAXINT and the rest keep waiting.
            if (node->startPosition != MAXINT || (previous && previous->endPosition == MAXINT)) continue;
            int32_t start = previous ? clock.StartBehind(previous->endPosition) : earliest;
            if (node->start == PlayStart::AfterWritten) start = std::max(start, clock.MixPosition());
            node->startPosition = std::max(start, earliest);
            node->endPosition = clock.EndPositionOf(node->startPosition, node->loops, node->length);
            StartFadeIn(*node);
            placed = true;
        }
    }
    return placed;
}

// A node goes only if it has nothing to fade; one fading already, or started fading here, stays
// and still reads the wave's data, so the wave can't be freed while fading is true. Held requests
// are not looked at; DropHeld does that.
ChannelTable::WaveDropped ChannelTable::DropWave(const MixWave* wave, int64_t at) {
    WaveDropped gone{false, false};
    for (PlayNode*& head : heads_) {
        for (PlayNode** link = &head; *link;) {
            PlayNode* node = *link;
            if (node->wave == wave && !node->fadingOut && !FadeOut(*node, at, fadeBytes_)) {
                *link = node->next;
                nodes_.Return(node);
                gone.dropped = true;
                // link stays put, as it already leads to the following node.
                continue;
            }
            gone.fading |= node->wave == wave;
            link = &node->next;
        }
    }
    return gone;
}

bool ChannelTable::Reads(const MixWave* wave) const {
    for (const PlayNode* head : heads_)
        for (const PlayNode* node = head; node; node = node->next)
            if (node->wave == wave) return true;
    return false;
}

bool ChannelTable::Idle() const {
    return std::all_of(std::begin(heads_), std::end(heads_), [](const PlayNode* head) { return !head; });
}

namespace {

// A looping play that began before position 0 drops the passes that ended there: its start
// stays within a pass of the stream's beginning however long it sounds.
void DropPassesBeforeZero(PlayNode& node, int64_t& start) {
    if (node.loops == 0 || node.length <= 0 || start >= 0) return;
    // With start -2500, length 1000 and 5 loops, 2 passes go, leaving start -500 and 3 loops. With
    // 1 loop only 1 pass can go, so the final pass always remains.
    int64_t passes = -start / node.length;
    if (node.loops != LoopForever) {
        passes = std::min<int64_t>(passes, node.loops);
        node.loops = uint16_t(node.loops - passes);
    }
    start += passes * node.length;
}

void MoveNodeBack(const StreamClock& clock, PlayNode& node, const PlayNode* previous, int32_t distance) {
    if (node.startPosition == MAXINT) {
        // Queued behind a play whose end was out of reach: it starts once that end is known.
        if (!previous || previous->endPosition == MAXINT) return;
        // previous was moved before this node, so its end is already in the new positions and no
        // distance is taken off here.
        node.startPosition = clock.StartBehind(previous->endPosition);
        node.endPosition = clock.EndPositionOf(node.startPosition, node.loops, node.length);
        StartFadeIn(node);
        return;
    }
    node.ramp.MoveBack(distance);
    int64_t start = int64_t(node.startPosition) - distance;
    DropPassesBeforeZero(node, start);
    node.startPosition = int32_t(start);
    // MAXINT is a mark, not a position, so it is not shifted but worked out anew from the moved
    // start and the remaining loops; a long finite play gets a real end once it comes within
    // reach.
    node.endPosition =
        node.endPosition == MAXINT ? clock.EndPositionOf(start, node.loops, node.length) : node.endPosition - distance;
}

}  // namespace

void ChannelTable::MoveBack(int32_t distance, const StreamClock& clock) {
    for (PlayNode* head : heads_) {
        const PlayNode* previous = nullptr;
        for (PlayNode* node = head; node; previous = node, node = node->next)
            MoveNodeBack(clock, *node, previous, distance);
    }
}

}  // namespace sonomerge
