#pragma once
// What a Mixer owns: the session, the window its plays' notices come to, the waves it loaded
// and the tracker that finds each notice's completion.

#include <exception>
#include <set>

#include "play_tracker.h"
#include "session.h"

namespace sonomerge::detail {

class MixerState {
public:
    explicit MixerState(const MixerOptions& options);
    ~MixerState();
    MixerState(const MixerState&) = delete;
    MixerState& operator=(const MixerState&) = delete;

    hMixSession Session() const { return session_.get(); }
    platform::HWND Notices() const { return notices_.get(); }
    PlayTracker& Tracker() { return tracker_; }

    MixWave* Adopt(MixWave* wave);
    void Free(MixWave* wave);
    // Called from the notice window: the play's completion, or its failure kept for the waiter.
    void Finished(int channel, const MixWave* wave);
    // The first failure of a completion since the last call, thrown here.
    void RethrowFailure();

private:
    struct EndSession {
        void operator()(MixSession* session) const;
    };
    struct Destroy {
        void operator()(platform::MessageWindow* window) const;
    };

    std::unique_ptr<MixSession, EndSession> session_;
    std::unique_ptr<platform::MessageWindow, Destroy> notices_;
    PlayTracker tracker_;
    std::set<MixWave*> waves_;
    std::exception_ptr failure_;
};

}  // namespace sonomerge::detail
