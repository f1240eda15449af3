/*
 * Gives the base class's checks a QTimer, whose timeout runs check(), which may start the timer
 * again.
 */
#include "files/qt_idle_close.h"

#include <QAbstractEventDispatcher>

namespace sonomerge::files {

QtIdleClose::QtIdleClose(Clock::duration idleTime, std::function<std::optional<Clock::time_point>()> idleSince,
                         std::function<void()> close)
    : IdleClose(idleTime, std::move(idleSince), std::move(close)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
}

void QtIdleClose::startTimer(Clock::duration delay) {
    // A thread without an event loop could never run the timer.
    if (QAbstractEventDispatcher::instance() == nullptr) return;
    // Rounded up: a remainder of 0.4 ms becomes 1 ms, where truncation would give 0 and fire
    // before the idle time is over.
    timer_.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(delay).count()));
}

}  // namespace sonomerge::files
