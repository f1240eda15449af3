// Channels and play requests.
#include <algorithm>
#include <cstdlib>

#include "device.h"
#include "engine.h"
#include "messages.h"
#include "mixing.h"
#include "positions.h"

namespace sonomerge {
namespace {

// A slot holds the ClosedChannel() marker, null for an open idle channel, or the first node of its
// queue. The marker is no real play, so every walk over the queues has to skip it before following
// next.
bool IsOpen(const MixSession& session, int channel) { return session.channels[channel] != ClosedChannel(); }
bool IsValidChannel(int32_t channel) { return channel >= 0 && channel < ChannelCountMax; }

// Writes null only into closed slots; doing so to an open one would lose its queue and count it
// twice in openChannels.
void OpenClosedChannels(MixSession& session, int count) {
    for (int channel = count - 1; channel >= 0; --channel) {
        if (IsOpen(session, channel)) continue;
        session.channels[channel] = nullptr;
        ++session.openChannels;
    }
}

// The least recently requested open channel, compared from the candidate on; an idle
// candidate ends the search.
int32_t ChooseAnyChannel(const MixSession& session, int32_t candidate) {
    // With stamps 9, 4, 6 on busy open channels and candidate 0, channel 1 wins: 4 < 9, then 6 < 4
    // fails. The candidate passed in is not checked, so a closed one may be the result, and
    // QueuePlay tests for that.
    for (int channel = 0; channel < ChannelCountMax; ++channel) {
        if (!IsOpen(session, channel)) continue;
        if (IsOpen(session, candidate) && !session.channels[candidate]) break;
        if (channel != candidate && session.channelStamp[channel] < session.channelStamp[candidate])
            candidate = channel;
    }
    return candidate;
}

// The tail's next is the oldest request, which makes the list a ring with one pointer for both
// ends. node->next is overwritten here.
void AppendPending(MixSession& session, PlayNode* node) {
    if (!session.pendingTail) {
        node->next = node;
    } else {
        node->next = session.pendingTail->next;
        session.pendingTail->next = node;
    }
    session.pendingTail = node;
}

// The pending requests in request order, taken off the ring.
PlayNode* TakePendingList(MixSession& session) {
    // Cutting the ring behind its tail turns it into a plain list ending in null, and the session
    // holds no pending requests until some are appended again.
    if (!session.pendingTail) return nullptr;
    PlayNode* first = session.pendingTail->next;
    session.pendingTail->next = nullptr;
    session.pendingTail = nullptr;
    return first;
}

// Empties the ring and appends the survivors again, which keeps their order. next is read first
// because appending rewrites it and a returned node is no longer ours.
template <typename Predicate>
void DropPending(MixSession& session, Predicate drop) {
    for (PlayNode* node = TakePendingList(session); node;) {
        PlayNode* next = node->next;
        if (drop(*node))
            session.nodes.Return(node);
        else
            AppendPending(session, node);
        node = next;
    }
}

// Takes only a real, non-null head of a queue that ends in null, neither the closed marker nor a
// pending ring.
PlayNode* LastOf(PlayNode* node) {
    while (node->next) node = node->next;
    return node;
}

// Fills the free blocks; an idle device is paused meanwhile, so that it starts with all of them.
void FillFromIdle(MixSession& session) {
    // Noted before filling, since the fill itself can put blocks on the queue; the pause and the
    // restart must go by the same answer.
    const bool startsIdle = session.queueHead == nullptr;
    if (startsIdle) platform::waveOutPause(session.device);
    FillFreeBlocks(session);
    if (startsIdle) platform::waveOutRestart(session.device);
}

// Queues one request on its channel; true when the blocks on the device must be re-mixed.
bool PlaceRequest(MixSession& session, PlayNode* node, int32_t now) {
    // The channel must be open here, or head would be the closed marker. QueuePlay checks that
    // before a request is held, and CloseChannel drops the requests held for a channel it closes.
    PlayNode*& head = session.channels[node->params.channel];
    const bool immediate = node->params.flags & PlayImmediate;
    int64_t start;
    bool needRemix;
    if (node->params.flags & PlayReplace) {
        // The old queue goes at once, without a fade. Blocks already on the device may still
        // contain it, so a re-mix is due whenever there are any, wherever the new play starts.
        session.nodes.ReturnList(head);
        head = node;
        start = immediate ? now : session.mixPosition;
        needRemix = session.queueHead != nullptr;
    } else if (head) {
        PlayNode* last = LastOf(head);
        last->next = node;
        int32_t behind = StartBehind(session, last->endPosition);
        if (node->notBeforeHeard) behind = std::max(behind, now);
        // Suppose StartBehind gives 3000 and the mix position is 8000. An immediate play starts at
        // 3000, inside the written blocks, and needs a re-mix; any other waits for 8000 and needs
        // none.
        start = immediate ? behind : std::max(session.mixPosition, behind);
        needRemix = session.mixPosition > start;
    } else {
        head = node;
        start = immediate ? now : session.mixPosition;
        needRemix = session.mixPosition > start;
    }
    node->startPosition = int32_t(start);
    node->endPosition = EndPositionOf(session, start, node->params.loops, node->length);
    return needRemix;
}

void PlacePendingRequests(MixSession& session) {
    RebaseIfIdle(session);
    // Read after RebaseIfIdle, so that any change it makes to the positions is already counted,
    // and read once, so that the whole batch is placed against the same moment.
    const int32_t now = CurrentPlayPosition(session, session.goodWavePos);
    bool needRemix = false;
    PlayNode* last = nullptr;
    for (PlayNode* node = TakePendingList(session); node;) {
        PlayNode* next = node->next;
        // LastOf depends on queues ending in null, so the link to the next pending request must
        // not go along onto the channel.
        node->next = nullptr;
        // PlaceRequest has to run for every node, which |= ensures; || would stop calling it after
        // the first true.
        needRemix |= PlaceRequest(session, node, now);
        last = node;
        node = next;
    }
    if (needRemix) {
        // last can't be null here, because needRemix only becomes true through a placed request.
        session.remix(session, last->startPosition, last);
        return;
    }
    FillFromIdle(session);
}

// With all set the closed channels are visited too, so each visitor has to test for them itself.
template <typename Visit>
void ForEachChannel(int32_t channel, bool all, Visit visit) {
    if (!all) return visit(channel);
    for (int each = 0; each < ChannelCountMax; ++each) visit(each);
}

// Takes every queued play that drop picks off the channels; true when one went.
template <typename Predicate>
bool DropQueued(MixSession& session, Predicate drop) {
    bool dropped = false;
    for (PlayNode*& head : session.channels) {
        if (head == ClosedChannel()) continue;
        // link addresses the pointer that leads to the node, so the first node comes off the same
        // way as a later one, straight in session.channels. After a removal it stays where it is.
        // A channel emptied this way is left null: open and idle.
        for (PlayNode** link = &head; *link;) {
            PlayNode* node = *link;
            if (!drop(*node)) {
                link = &node->next;
                continue;
            }
            *link = node->next;
            session.nodes.Return(node);
            dropped = true;
        }
    }
    return dropped;
}

// The play of the token, held back, queued or sounding; null for none.
PlayNode* FindPlay(const MixSession& session, PlayToken token) {
    for (PlayNode* head : session.channels) {
        if (head == ClosedChannel()) continue;
        for (PlayNode* node = head; node; node = node->next)
            if (node->token == token) return node;
    }
    if (!session.pendingTail) return nullptr;
    PlayNode* node = session.pendingTail;
    // The ring has no null end, so the walk stops on coming back to the tail, which the do loop
    // has already examined first.
    do {
        if (node->token == token) return node;
        node = node->next;
    } while (node != session.pendingTail);
    return nullptr;
}

// Plays queued behind an endless play have no start. Once it is gone, those now behind a play
// of known end, or first on their channel, are placed as if queued now, never before earliest;
// true when one was. Those behind another endless play wait for that one in turn.
bool PlaceReleasedPlays(MixSession& session, int32_t earliest) {
    bool placed = false;
    for (PlayNode* head : session.channels) {
        if (head == ClosedChannel()) continue;
        const PlayNode* previous = nullptr;
        for (PlayNode* node = head; node; previous = node, node = node->next) {
            // Running front to back, a play placed here can release the one behind it in the same
            // pass. With earliest 4000 and two waiting plays, the first starts at 4000 and the
            // second behind its end, unless the first is endless too.
            if (node->startPosition != MAXINT || (previous && previous->endPosition == MAXINT)) continue;
            int32_t start = previous ? StartBehind(session, previous->endPosition) : earliest;
            if (!(node->params.flags & PlayImmediate)) start = std::max(start, session.mixPosition);
            node->startPosition = std::max(start, earliest);
            node->endPosition = EndPositionOf(session, node->startPosition, node->params.loops, node->length);
            placed = true;
        }
    }
    return placed;
}

// The gain is derived from the voice and the channel count of the format, so both are set together
// here and nowhere else in this code.
void GiveVoice(const MixSession& session, PlayNode& node, const PlayVoice& voice) {
    node.voice = voice;
    node.gain = GainOf(voice, session.format.channels);
}

// Mixes again from the position heard, with null for the new play because none was added. An
// inactive session is left alone.
void RemixWithout(MixSession& session) {
    if (session.active) session.remix(session, CurrentPlayPosition(session, session.goodWavePos), nullptr);
}

}  // namespace

// The ChannelAll and ChannelCount modes pass over channels that are open already; only
// ChannelSingle treats that as an error. The default case catches a mode that got past the first
// check but matches none of the three.
void OpenChannel(MixSession& session, int32_t channel, int32_t mode) {
    if (mode > ChannelCount) throw Error(Errc::InvalidArgument, "Invalid Flags");
    if (mode == ChannelSingle && !IsValidChannel(channel)) throw Error(Errc::InvalidArgument, messages::InvalidChannel);
    if (mode == ChannelCount && (channel < 1 || channel > ChannelCountMax))
        throw Error(Errc::InvalidArgument, "Invalid number of channels");
    switch (mode) {
        case ChannelSingle:
            if (IsOpen(session, channel)) throw Error(Errc::ChannelAlreadyOpen, "The channel has already been opened");
            session.channels[channel] = nullptr;
            ++session.openChannels;
            return;
        case ChannelAll:
            return OpenClosedChannels(session, ChannelCountMax);
        case ChannelCount:
            return OpenClosedChannels(session, channel);
        default:
            throw Error(Errc::InvalidArgument, "Invalid flag");
    }
}

// Beginning at the first open channel ensures an open result if there is one, as the search only
// moves to open channels. With none open it gives 0.
int32_t ChooseAnyOpenChannel(const MixSession& session) {
    int32_t first = 0;
    while (first < ChannelCountMax && !IsOpen(session, first)) ++first;
    return first < ChannelCountMax ? ChooseAnyChannel(session, first) : 0;
}

// A request with PlayWait stays on the ring until a later call without it, which then places
// everything pending in one batch, in request order. The errors are raised before anything is
// appended, so a refused request leaves the ring as it was.
void QueuePlay(MixSession& session, MixPlayParams& params, PlayToken token, Placement placement,
               const PlayVoice& voice) {
    MixWave* wave = params.wave;
    if (!wave) throw Error(Errc::InvalidArgument, "nil wave pointer passed to SonomergePlay!");
    if (!session.active)
        throw Error(Errc::DeviceNotTaken, "Wave device not allocated, call SonomergeActivate(hMixSession,TRUE)");
    if (session.openChannels == 0)
        throw Error(Errc::ChannelNotOpen, "You must open a channel before you can play a wave");
    int32_t channel = params.channel;
    if (params.flags & PlayAnyChannel) {
        // The search starts at channel 0 even if that is closed, so the choice can end on a closed
        // channel and fail below. The result is written into the caller's params.
        channel = ChooseAnyChannel(session, 0);
        params.channel = channel;
    } else if (!IsValidChannel(channel)) {
        throw Error(Errc::InvalidArgument, messages::InvalidChannel);
    }
    // Stamped before the open check, so a refused request still makes its channel the most
    // recently requested. The unsigned sum avoids signed overflow.
    session.playCounter = int32_t(uint32_t(session.playCounter) + 1);
    session.channelStamp[channel] = session.playCounter;
    if (!IsOpen(session, channel)) throw Error(Errc::ChannelNotOpen, messages::ChannelNotOpen);
    PlayNode* node = session.nodes.Take();
    if (!node) throw Error(Errc::PoolFull, "Not enough memory");
    node->params = params;
    node->params.channel = channel;
    node->wave = wave;
    // Whole frames only: a half frame at the end of a looped stereo wave would swap its sides.
    const uint32_t frameBytes = std::max<uint16_t>(session.format.blockAlign, 1);
    // A buffer of 1003 bytes with 4-byte frames plays 1000.
    node->length = int32_t(std::min<uint32_t>(wave->header.bufferLength, MAXINT) / frameBytes * frameBytes);
    node->data = wave->header.data;
    node->token = token;
    node->notBeforeHeard = placement == Placement::NotBeforeHeard;
    GiveVoice(session, *node, voice);
    AppendPending(session, node);
    if (params.flags & PlayWait) return;
    PlacePendingRequests(session);
}

// Only queued plays go; requests still pending for the channel stay and can be placed afterwards.
void FlushChannel(MixSession& session, int32_t channel, uint32_t flags) {
    const bool all = flags & ChannelAll;
    if (!all) {
        if (!IsValidChannel(channel)) throw Error(Errc::InvalidArgument, messages::InvalidChannel);
        if (!IsOpen(session, channel)) throw Error(Errc::ChannelNotOpen, messages::ChannelNotOpen);
    }
    bool dropped = false;
    ForEachChannel(channel, all, [&](int each) {
        PlayNode*& head = session.channels[each];
        if (head == ClosedChannel() || !head) return;
        session.nodes.ReturnList(head);
        head = nullptr;
        dropped = true;
    });
    if (dropped && !(flags & FlushNoRemix)) RemixWithout(session);
}

void CloseChannel(MixSession& session, int32_t channel, uint32_t flags) {
    // This must come before the slot is overwritten with the closed marker, or its nodes would
    // never return to the pool. It also raises for a bad or closed channel before the loop uses
    // the index. FlushNoRemix leaves the written blocks as they are.
    FlushChannel(session, channel, flags | FlushNoRemix);
    ForEachChannel(channel, flags & ChannelAll, [&](int each) {
        if (!IsOpen(session, each)) return;
        session.channels[each] = ClosedChannel();
        --session.openChannels;
        // A held request must not reach a channel that is gone.
        DropPending(session, [each](const PlayNode& node) { return node.params.channel == each; });
    });
}

void FreeWave(MixSession& session, MixWave* wave) {
    if (!wave) throw Error(Errc::InvalidArgument, "The given pointer was not valid");
    const bool dropped = DropQueued(session, [wave](const PlayNode& node) { return node.wave == wave; });
    // Held requests of the wave go too: the wave is gone when they would be placed.
    DropPending(session, [wave](const PlayNode& node) { return node.wave == wave; });
    // Nothing is re-mixed: what waited behind an endless play of the wave follows the written blocks.
    const bool placed = dropped && PlaceReleasedPlays(session, session.mixPosition);
    // Nodes point into this buffer, so it may go only after the queues and the ring hold none of
    // the wave, and before the fill below mixes what remains.
    std::free(wave->header.data);
    delete wave;
    if (placed && session.active) FillFromIdle(session);
}

bool IsQueued(const MixSession& session, PlayToken token) { return FindPlay(session, token) != nullptr; }

void StopPlay(MixSession& session, PlayToken token) {
    if (!token) return;
    const auto ours = [token](const PlayNode& node) { return node.token == token; };
    DropPending(session, ours);
    // A play that was only pending is in no written block, so there is nothing to place or mix
    // again.
    if (!DropQueued(session, ours)) return;
    // Rewinding re-mixes the written blocks from the position heard: what waited behind the
    // play may start there. Deferring keeps them, and it starts after them.
    const bool rewinds = session.active && session.remix == RemixRewind;
    // Placing comes before the re-mix so that released plays are mixed in with it. With 5000 heard
    // and the mix position at 8000, rewinding lets them start from 5000, otherwise from 8000.
    PlaceReleasedPlays(session, rewinds ? CurrentPlayPosition(session, session.goodWavePos) : session.mixPosition);
    RemixWithout(session);
}

// The pointer leads into the play's own node, so it holds only while that play is pending or
// queued; once the node is back in the pool it may serve another play.
const PlayVoice* VoiceOf(const MixSession& session, PlayToken token) {
    const PlayNode* node = token ? FindPlay(session, token) : nullptr;
    return node ? &node->voice : nullptr;
}

// Changes only the node and asks for no re-mix, so blocks already written keep the old gain and
// later mixing uses the new one. A zero or unknown token does nothing.
void SetVoice(MixSession& session, PlayToken token, const PlayVoice& voice) {
    PlayNode* node = token ? FindPlay(session, token) : nullptr;
    if (node) GiveVoice(session, *node, voice);
}

}  // namespace sonomerge
