/*
 * Arms a single-shot timer only for beats worth a tick. start() sets the beat grid and the first
 * shot; after that armWhenChanged(), hooked to the event dispatcher, asks the callback and arms
 * the next shot. The grid is fixed by firstBeat_, so a late shot does not shift later beats.
 */
#include "toolkit/readout_timer.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <utility>

namespace toolkit {

ReadoutTimer::ReadoutTimer(std::function<bool()> tickWouldChange, QObject* parent)
    : QObject(parent), tickWouldChange_(std::move(tickWouldChange)) {
    nextBeat_.setSingleShot(true);
    nextBeat_.setTimerType(Qt::PreciseTimer);
    connect(&nextBeat_, &QTimer::timeout, this, &ReadoutTimer::timeout);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ReadoutTimer::armWhenChanged);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &ReadoutTimer::armWhenChanged);
    }
}

void ReadoutTimer::start() {
    active_ = true;
    lastAsked_ = Clock::now();
    firstBeat_ = lastAsked_ + interval_;
    // The first beat always ticks: it replaces whatever the readout showed before.
    nextBeat_.start(interval_);
}

ReadoutTimer::Clock::rep ReadoutTimer::beatsUpTo(Clock::time_point time) const {
    if (time < firstBeat_) return 0;
    // With a 100 ms interval and 250 ms since start(), 150 / 100 + 1 gives 2 beats. An interval of
    // 0 must not reach the division.
    return interval_.count() > 0 ? (time - firstBeat_) / interval_ + 1 : 1;
}

void ReadoutTimer::armWhenChanged() {
    if (!active_) return;
    const Clock::time_point now = Clock::now();
    // Moves forward even when the function returns early below, so only beats since the previous
    // pass count as overdue.
    const Clock::time_point asked = std::exchange(lastAsked_, now);
    if (nextBeat_.isActive() || !tickWouldChange_()) return;
    // A beat passed while the handlers ran: its tick is overdue and comes at once.
    const Clock::rep beats = beatsUpTo(now);
    if (beats > beatsUpTo(asked)) {
        nextBeat_.start(0);
        return;
    }
    const Clock::time_point beat = firstBeat_ + beats * interval_;
    // Rounded up, as a shot cut to whole milliseconds could come before its beat.
    nextBeat_.start(std::chrono::ceil<std::chrono::milliseconds>(beat - now));
}

}  // namespace toolkit
