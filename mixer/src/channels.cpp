// Channels and play requests.
#include <algorithm>
#include <cstdlib>

#include "device.h"
#include "messages.h"
#include "node_pool.h"
#include "positions.h"
#include "sonomerge/sonomerge.h"

namespace sonomerge {
namespace {

bool IsOpen(const MixSession& session, int channel) { return session.channels[channel] != ClosedChannel(); }
bool IsValidChannel(int32_t channel) { return channel >= 0 && channel < ChannelCountMax; }

void OpenClosedChannels(MixSession& session, int count) {
    for (int channel = count - 1; channel >= 0; --channel) {
        if (IsOpen(session, channel)) continue;
        session.channels[channel] = nullptr;
        ++session.openChannels;
    }
}

// The least recently requested open channel; an idle candidate ends the search.
int32_t ChooseAnyChannel(const MixSession& session) {
    int32_t candidate = 0;
    for (int channel = 0; channel < ChannelCountMax; ++channel) {
        if (!IsOpen(session, channel)) continue;
        if (IsOpen(session, candidate) && !session.channels[candidate]) break;
        if (channel != candidate && session.channelStamp[channel] < session.channelStamp[candidate])
            candidate = channel;
    }
    return candidate;
}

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
    if (!session.pendingTail) return nullptr;
    PlayNode* first = session.pendingTail->next;
    session.pendingTail->next = nullptr;
    session.pendingTail = nullptr;
    return first;
}

template <typename Predicate>
void DropPending(MixSession& session, Predicate drop) {
    for (PlayNode* node = TakePendingList(session); node;) {
        PlayNode* next = node->next;
        if (drop(*node))
            ReturnNode(node);
        else
            AppendPending(session, node);
        node = next;
    }
}

PlayNode* LastOf(PlayNode* node) {
    while (node->next) node = node->next;
    return node;
}

// Queues one request on its channel; true when the blocks on the device must be re-mixed.
bool PlaceRequest(MixSession& session, PlayNode* node, int32_t now) {
    PlayNode*& head = session.channels[node->params.channel];
    const bool immediate = node->params.flags & PlayImmediate;
    int64_t start;
    bool needRemix;
    if (node->params.flags & PlayReplace) {
        ReturnNodeList(head);
        head = node;
        start = immediate ? now : session.mixPosition;
        needRemix = queueHead != nullptr;
    } else if (head) {
        PlayNode* last = LastOf(head);
        last->next = node;
        const int32_t behind = StartBehind(session, last->endPosition);
        start = immediate ? behind : std::max(session.mixPosition, behind);
        needRemix = session.mixPosition > start;
    } else {
        head = node;
        start = immediate ? now : session.mixPosition;
        needRemix = session.mixPosition > start;
    }
    node->startPosition = int32_t(start);
    node->endPosition = EndPositionOf(start, node->params.loops, node->length);
    return needRemix;
}

void PlacePendingRequests(MixSession& session) {
    RebaseIfIdle();
    const int32_t now = CurrentPlayPosition(session.device, session.goodWavePos);
    bool needRemix = false;
    PlayNode* last = nullptr;
    for (PlayNode* node = TakePendingList(session); node;) {
        PlayNode* next = node->next;
        node->next = nullptr;
        needRemix |= PlaceRequest(session, node, now);
        last = node;
        node = next;
    }
    if (needRemix) {
        session.remix(last->startPosition, last);
        return;
    }
    const bool startsIdle = queueHead == nullptr;
    if (startsIdle) platform::waveOutPause(session.device);
    FillFreeBlocks();
    if (startsIdle) platform::waveOutRestart(session.device);
}

template <typename Visit>
void ForEachChannel(int32_t channel, bool all, Visit visit) {
    if (!all) return visit(channel);
    for (int each = 0; each < ChannelCountMax; ++each) visit(each);
}

}  // namespace

void SonomergeOpenChannel(hMixSession handle, int32_t channel, int32_t mode) {
    MixSession* session = CheckSession(handle);
    currentSession = session;
    if (mode > ChannelCount) throw ESonomergeError("Invalid Flags");
    if (mode == ChannelSingle && !IsValidChannel(channel)) throw ESonomergeError(messages::InvalidChannel);
    if (mode == ChannelCount && (channel < 1 || channel > ChannelCountMax))
        throw ESonomergeError("Invalid number of channels");
    switch (mode) {
        case ChannelSingle:
            if (IsOpen(*session, channel)) throw ESonomergeError("The channel has already been opened");
            session->channels[channel] = nullptr;
            ++session->openChannels;
            return;
        case ChannelAll:
            return OpenClosedChannels(*session, ChannelCountMax);
        case ChannelCount:
            return OpenClosedChannels(*session, channel);
        default:
            throw ESonomergeError("Invalid flag");
    }
}

void SonomergePlay(MixPlayParams* params) {
    if (!params) throw ESonomergeError("nil parameters pointer passed to SonomergePlay");
    MixSession* session = CheckSession(params->session);
    currentSession = session;
    MixWave* wave = params->wave;
    if (!wave) throw ESonomergeError("nil wave pointer passed to SonomergePlay!");
    if (!session->active) throw ESonomergeError("Wave device not allocated, call SonomergeActivate(hMixSession,TRUE)");
    if (session->openChannels == 0) throw ESonomergeError("You must open a channel before you can play a wave");
    int32_t channel = params->channel;
    if (params->flags & PlayAnyChannel) {
        channel = ChooseAnyChannel(*session);
        params->channel = channel;
    } else if (!IsValidChannel(channel)) {
        throw ESonomergeError(messages::InvalidChannel);
    }
    session->playCounter = int32_t(uint32_t(session->playCounter) + 1);
    session->channelStamp[channel] = session->playCounter;
    if (!IsOpen(*session, channel)) throw ESonomergeError(messages::ChannelNotOpen);
    PlayNode* node = TakeNode();
    if (!node) throw ESonomergeError("Not enough memory");
    node->params = *params;
    node->params.channel = channel;
    node->wave = wave;
    // Whole frames only: a half frame at the end of a looped stereo wave would swap its sides.
    const uint32_t frameBytes = std::max<uint16_t>(session->format.blockAlign, 1);
    node->length = int32_t(std::min<uint32_t>(wave->header.bufferLength, MAXINT) / frameBytes * frameBytes);
    node->data = wave->header.data;
    AppendPending(*session, node);
    if (params->flags & PlayWait) return;
    PlacePendingRequests(*session);
}

void SonomergeFlushChannel(hMixSession handle, int32_t channel, uint32_t flags) {
    MixSession* session = CheckSession(handle);
    currentSession = session;
    const bool all = flags & ChannelAll;
    if (!all) {
        if (!IsValidChannel(channel)) throw ESonomergeError(messages::InvalidChannel);
        if (!IsOpen(*session, channel)) throw ESonomergeError(messages::ChannelNotOpen);
    }
    bool dropped = false;
    ForEachChannel(channel, all, [&](int each) {
        PlayNode*& head = session->channels[each];
        if (head == ClosedChannel() || !head) return;
        ReturnNodeList(head);
        head = nullptr;
        dropped = true;
    });
    if (dropped && !(flags & FlushNoRemix) && session->active)
        session->remix(CurrentPlayPosition(session->device, session->goodWavePos), nullptr);
}

void SonomergeCloseChannel(hMixSession handle, int32_t channel, uint32_t flags) {
    MixSession* session = CheckSession(handle);
    currentSession = session;
    SonomergeFlushChannel(handle, channel, flags | FlushNoRemix);
    ForEachChannel(channel, flags & ChannelAll, [&](int each) {
        if (!IsOpen(*session, each)) return;
        session->channels[each] = ClosedChannel();
        --session->openChannels;
        // A held request must not reach a channel that is gone.
        DropPending(*session, [each](const PlayNode& node) { return node.params.channel == each; });
    });
}

void SonomergeFreeWave(hMixSession handle, MixWave* wave) {
    MixSession* session = CheckSession(handle);
    if (!wave) throw ESonomergeError("The given pointer was not valid");
    for (PlayNode*& head : session->channels) {
        if (head == ClosedChannel()) continue;
        for (PlayNode** link = &head; *link;) {
            PlayNode* node = *link;
            if (node->wave != wave) {
                link = &node->next;
                continue;
            }
            *link = node->next;
            ReturnNode(node);
        }
    }
    // Held requests of the wave go too: the wave is gone when they would be placed.
    DropPending(*session, [wave](const PlayNode& node) { return node.wave == wave; });
    std::free(wave->header.data);
    delete wave;
}

}  // namespace sonomerge
