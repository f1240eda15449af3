#pragma once
// Idle close on a Qt event loop: the checks run from a timer of the owner's thread.

#include <QTimer>

#include "files/idle_close.h"

namespace sonomerge::files {

class QtIdleClose final : public IdleClose {
public:
    QtIdleClose(Clock::duration idleTime, std::function<std::optional<Clock::time_point>()> idleSince,
                std::function<void()> close);

private:
    void startTimer(Clock::duration delay) override;
    void stopTimer() override { timer_.stop(); }
    bool timerActive() const override { return timer_.isActive(); }

    QTimer timer_;
};

}  // namespace sonomerge::files
