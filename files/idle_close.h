#pragma once
// Closes an audio device that has had nothing to play for a while, so that an idle program
// costs the sound server nothing and lets the sound card sleep. Whoever owns the device opens
// it again when there is something to play. The checks run on the owner's thread, through a
// one-shot timer of its event loop that a subclass provides; without one the device simply
// stays open.

#include <chrono>
#include <functional>
#include <optional>

namespace sonomerge::files {

class IdleClose {
public:
    using Clock = std::chrono::steady_clock;
    // idleSince: when the device last had something to play, or nothing while it still has.
    IdleClose(Clock::duration idleTime, std::function<std::optional<Clock::time_point>()> idleSince,
              std::function<void()> close);
    virtual ~IdleClose() = default;
    IdleClose(const IdleClose&) = delete;
    IdleClose& operator=(const IdleClose&) = delete;

    // The device is open: watch it until it has been idle for the idle time.
    void arm();
    // The device was closed by its owner.
    void disarm() { stopTimer(); }

    static constexpr Clock::duration DefaultIdleTime = std::chrono::seconds(1);

protected:
    // The timer's shot, on the owner's thread.
    void check();

private:
    // One shot after the delay, replacing any pending one; none when the thread has no event
    // loop to run it.
    virtual void startTimer(Clock::duration delay) = 0;
    virtual void stopTimer() = 0;
    virtual bool timerActive() const = 0;

    Clock::duration idleTime_;
    std::function<std::optional<Clock::time_point>()> idleSince_;
    std::function<void()> close_;
};

}  // namespace sonomerge::files
