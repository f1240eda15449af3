#include "files/idle_close.h"

#include <QAbstractEventDispatcher>

namespace platform {
namespace {

int milliseconds(IdleClose::Clock::duration duration) {
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(duration).count());
}

}  // namespace

IdleClose::IdleClose(Clock::duration idleTime, std::function<std::optional<Clock::time_point>()> idleSince,
                     std::function<void()> close)
    : idleTime_(idleTime), idleSince_(std::move(idleSince)), close_(std::move(close)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
}

void IdleClose::arm() {
    // One wake-up per idle time while playing, not one per block written. A thread without
    // an event loop could never run the timer.
    if (!timer_.isActive() && QAbstractEventDispatcher::instance() != nullptr) timer_.start(milliseconds(idleTime_));
}

void IdleClose::check() {
    const std::optional<Clock::time_point> since = idleSince_();
    if (!since) {
        timer_.start(milliseconds(idleTime_));
        return;
    }
    const Clock::duration idle = Clock::now() - *since;
    if (idle >= idleTime_)
        close_();
    else
        timer_.start(milliseconds(idleTime_ - idle));
}

}  // namespace platform
