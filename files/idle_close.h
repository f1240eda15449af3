#pragma once
// Closes an audio device that has had nothing to play for a while, so that an idle program
// costs the sound server nothing and lets the sound card sleep. Whoever owns the device opens
// it again when there is something to play. Runs on the owner's thread through its Qt event
// loop; without one the device simply stays open.

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

class IdleClose {
public:
    using Clock = std::chrono::steady_clock;
    // idleSince: when the device last had something to play, or nothing while it still has.
    IdleClose(Clock::duration idleTime, std::function<std::optional<Clock::time_point>()> idleSince,
              std::function<void()> close);

    // The device is open: watch it until it has been idle for the idle time.
    void arm();
    // The device was closed by its owner.
    void disarm() { timer_.stop(); }

    static constexpr Clock::duration DefaultIdleTime = std::chrono::seconds(1);

private:
    void check();

    Clock::duration idleTime_;
    std::function<std::optional<Clock::time_point>()> idleSince_;
    std::function<void()> close_;
    QTimer timer_;
};

}  // namespace platform
