#pragma once
// Into a session's parts, for the project's own tests, benchmarks and fuzzers: what no caller of
// the engine does. Each is the part's own field, to read or set.

#include <vector>

#include "session.h"

namespace sonomerge {

struct EngineProbe {
    static ChannelTable& Channels(MixSession& session) { return session.channels_; }
    static StreamClock& Clock(MixSession& session) { return session.clock_; }
    static BlockRing& Blocks(MixSession& session) { return session.blocks_; }
    static EngineSettings& Settings(MixSession& session) { return session.settings_; }
    static uint16_t& TailTag(MixSession& session) { return session.tailTag_; }

    static PlayNode* TakeNode(MixSession& session) { return session.channels_.nodes_.Take(); }
    // The queue of the channel, to read or set by hand.
    static PlayNode*& Queue(MixSession& session, int channel) { return session.channels_.heads_[channel]; }
    static int32_t& PlayCounter(MixSession& session) { return session.channels_.playCounter_; }
    static int32_t Stamp(const MixSession& session, int channel) { return session.channels_.stamps_[channel]; }
    // The requests on the ring of held ones in request order, up to one more than the pool holds.
    static std::vector<const PlayNode*> Held(const MixSession& session) {
        std::vector<const PlayNode*> held;
        const PlayNode* last = session.channels_.pendingTail_;
        for (const PlayNode* node = last; node && held.size() <= size_t(session.channels_.PoolSize());) {
            node = node->next;
            held.push_back(node);
            if (node == last) break;
        }
        return held;
    }

    static int32_t& MixPosition(MixSession& session) { return session.clock_.mixPosition_; }
    // Whether the session's plays sound their last frame, as a Mixer's do.
    static bool& LastFrameHeard(MixSession& session) { return session.clock_.lastFrameHeard_; }
    static uint32_t& TimerBase(MixSession& session) { return session.clock_.timerBase_; }
    // The position by the source given, as the session's clock reads it now.
    static int32_t Position(const MixSession& session, PositionSource source) {
        return session.clock_.Position(source, session.blocks_.Device());
    }
    static void Rebase(MixSession& session, int32_t position) {
        session.clock_.Rebase(session.blocks_.Device(), position);
    }

    static platform::HWAVEOUT& Device(MixSession& session) { return session.blocks_.device_; }
    static WaveBlock* Slot(const MixSession& session, int slot) { return session.blocks_.slots_[slot]; }
};

}  // namespace sonomerge
