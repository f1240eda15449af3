#pragma once
// What a caller asks of the engine for one play: the engine's own terms, into which the classic
// entries translate their flag bits and the Mixer its play options.

#include <chrono>
#include <cstdint>

#include "gain.h"
#include "sonomerge/types.h"

namespace sonomerge {

// How the channel of a play is chosen (ChannelTable::Choose).
enum class ChannelChoice {
    Given,  // the request's channel
    // The classic rule: the least recently requested open channel, an idle one ending the
    // search; compared from channel 0 on, which it takes even when that one is closed.
    LeastRecent,
    // A Mixer's: the same, begun at the first open channel.
    LeastRecentOpen,
};

// Where a play starts on a channel.
enum class PlayStart {
    AfterWritten,  // no earlier than the end of the blocks already written
    Heard,         // at the position heard now, or right behind the channel's last play
    // As Heard, but never before the position heard now, so that none of its start is lost when
    // the channel's last play has been heard but not yet retired.
    NotBeforeHeard,
};

struct PlayRequest {
    MixWave* wave = nullptr;
    int32_t channel = 0;  // the chosen one once the engine has taken the request
    ChannelChoice choice = ChannelChoice::Given;
    PlayStart start = PlayStart::AfterWritten;
    bool replace = false;                 // drops what is queued on the channel first
    bool hold = false;                    // held back until the next request without it, then placed before it
    uint16_t loops = 0;                   // passes after the first; LoopForever plays until dropped
    PlayVoice voice;                      // the classic entries play at unity
    std::chrono::milliseconds fadeIn{0};  // its gain rises from silence over this; none for the classic entries
    // Whether its end comes back among the session's finished notices.
    bool announce = false;
    // Gets MM_WOM_DONE (wParam: channel, lParam: the MixWave) once it has been heard to its end.
    platform::HWND notifyWindow = nullptr;
};

}  // namespace sonomerge
