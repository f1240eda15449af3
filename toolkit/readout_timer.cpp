#include "toolkit/readout_timer.h"

#include <QAbstractEventDispatcher>
#include <QThread>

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
    firstBeat_ = Clock::now() + interval_;
    // The first beat always ticks: it replaces whatever the readout showed before.
    nextBeat_.start(interval_);
}

void ReadoutTimer::armWhenChanged() {
    if (!active_ || nextBeat_.isActive() || !tickWouldChange_()) return;
    const Clock::time_point now = Clock::now();
    Clock::time_point beat = firstBeat_;
    if (now > beat && interval_.count() > 0) beat += ((now - beat) / interval_ + 1) * interval_;
    nextBeat_.start(std::chrono::ceil<std::chrono::milliseconds>(beat - now));
}

}  // namespace toolkit
