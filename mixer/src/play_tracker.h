#pragma once
// The facade's copy of what its plays are doing, so that each finished-play notice finds its
// completion and a wait knows when nothing that can end is left. It follows the engine's
// queues: requests held by PlayWait, then per channel the placed plays in play order.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "session_record.h"
#include "sonomerge/mixer.h"

namespace sonomerge::detail {

class PlayTracker {
public:
    // Before any engine call that may drop plays: the plays at the front of each channel that
    // the engine has already retired, whose notices are on their way, are kept from the drop.
    void NoteRetired(const MixSession& session);

    // A request the engine has taken, on the channel it chose.
    void Requested(int channel, MixWave* wave, uint32_t flags, uint16_t loops, Completion done);
    void Flushed(int channel);
    void Closed(int channel);
    void WaveFreed(const MixWave* wave);

    // The notice of a finished play: its completion (empty when it had none or was dropped).
    Completion Finished(int channel, const MixWave* wave);
    // True while some placed play can still end.
    bool Busy() const;

private:
    struct Play {
        MixWave* wave;
        bool endless;  // loops forever, or waits behind a play that does
        Completion done;
    };
    struct Request {
        int channel;
        uint32_t flags;
        Play play;
    };

    void Place(Request request);
    // The plays the engine still holds, past those retired already.
    auto Queued(int channel) { return channels_[channel].begin() + retired_[channel]; }

    std::array<std::deque<Play>, ChannelCountMax> channels_;
    std::array<size_t, ChannelCountMax> retired_{};
    std::vector<Request> held_;
};

}  // namespace sonomerge::detail
