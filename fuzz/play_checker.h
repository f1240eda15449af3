#pragma once
// What must hold of every run of the mixer, whatever was asked of it, checked against the
// engine's own queues on the offline device after each call: every play that asked for a
// notice and was not dropped is announced exactly once, no later than its end plus what is mixed
// ahead (the written blocks, or a callback's buffer), in position order on its channel; a play that never ends is never
// announced; a play waits without a start only behind one that never ends, so that every play that can no longer sound
// has been announced or is waited for; nothing is left queued on a channel after a flush of all of them. A broken rule
// aborts.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "session.h"

namespace fuzzing {

struct CheckedCall {
    enum class Kind { Run, Play, Flush, Close, Free, Stop, End, Other } kind = Kind::Other;
    uint32_t bytes = 0;              // Run: the time that passed
    int32_t channel = 0;             // Flush
    bool all = false;                // Flush: every channel
    std::string wave;                // Play: the name its notices carry
    sonomerge::PlayHandle play = 0;  // Stop: the play stopped
    bool failed = false;             // the mixer raised
};

class PlayChecker {
public:
    // session: the session checked, or null while there is none; now: its output's time in
    // bytes, by default the installed offline device's.
    explicit PlayChecker(std::function<const sonomerge::MixSession*()> session,
                         std::function<uint64_t()> now = InstalledDeviceTime)
        : session_(std::move(session)), now_(std::move(now)) {}
    static uint64_t InstalledDeviceTime();

    // Before each call.
    void Before();
    // A finished-play notice, dispatched at time (bytes since the offline device's start).
    void Notice(int channel, const std::string& wave, uint64_t time);
    void After(const CheckedCall& call);
    // Once the last notices have been dispatched.
    void Finish();

    // Whether the engine holds a placed play that can end: what a wait waits for.
    bool HoldsAPlayThatCanEnd() const;

private:
    struct Queued {
        const sonomerge::PlayNode* node;
        sonomerge::PlayHandle play;
        int channel;
        bool pending;  // held by PlayWait, not yet placed
        bool notify;
        bool replace;
        int32_t start;
        int32_t end;
    };
    struct Tracked {
        std::string wave;
        std::optional<uint64_t> deadline;  // of its notice, in bytes of time; none while held or endless
    };
    struct Due {
        std::string wave;
        std::optional<uint64_t> deadline;
    };
    struct Heard {
        int channel;
        std::string wave;
        uint64_t time;
    };

    std::vector<Queued> Snapshot() const;
    std::optional<int32_t> DevicePosition() const;
    void Delay(uint64_t bytes);
    void Retire(const std::vector<Queued>& now, const CheckedCall& call);
    void Place(const std::vector<Queued>& now, const CheckedCall& call);
    void MatchNotices();

    std::function<const sonomerge::MixSession*()> session_;
    std::function<uint64_t()> now_;
    std::vector<Queued> queued_;
    std::map<const sonomerge::PlayNode*, Tracked> tracked_;
    std::array<std::deque<Due>, sonomerge::ChannelCountMax> due_;
    std::vector<Heard> heard_;
    std::optional<int32_t> positionBefore_;
    std::optional<int32_t> releasedAt_;  // the position when the device was last let go
};

}  // namespace fuzzing
