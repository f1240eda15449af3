/*
 * A one-shot timer that renews itself: each shot compares the start of the idle time with the
 * clock, then either closes the device or sleeps for what remains.
 */
#include "files/idle_close.h"

namespace sonomerge::files {

IdleClose::IdleClose(Clock::duration idleTime, std::function<std::optional<Clock::time_point>()> idleSince,
                     std::function<void()> close)
    : idleTime_(idleTime), idleSince_(std::move(idleSince)), close_(std::move(close)) {}

void IdleClose::arm() {
    // One wake-up per idle time while playing, not one per block written.
    if (!timerActive()) startTimer(idleTime_);
}

void IdleClose::check() {
    const std::optional<Clock::time_point> since = idleSince_();
    if (!since) {
        startTimer(idleTime_);
        return;
    }
    // With an idle time of 1 s and 300 ms idle so far, the next shot comes 700 ms later.
    const Clock::duration idle = Clock::now() - *since;
    if (idle >= idleTime_)
        close_();
    else
        startTimer(idleTime_ - idle);
}

}  // namespace sonomerge::files
