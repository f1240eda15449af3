#pragma once
// An interval timer for readouts: it ticks on the beat of a plain interval timer started at the
// same moment, but only at the beats at which its tick would change what is shown, so that an
// idle window lets its thread sleep. Whether a tick would change anything is asked each time the
// thread's event loop wakes or is about to sleep; a change made by a handler therefore shows at
// the first beat after it, as it would under a timer that ticks at every beat: at once when a
// beat passed while the handler ran (that timer's tick would be overdue), else at the next one.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace toolkit {

class ReadoutTimer : public QObject {
    Q_OBJECT
public:
    // tickWouldChange: whether a tick now would change what the readout shows.
    explicit ReadoutTimer(std::function<bool()> tickWouldChange, QObject* parent = nullptr);

    void setInterval(int milliseconds) { interval_ = std::chrono::milliseconds(milliseconds); }
    int interval() const { return int(interval_.count()); }
    // The beats start one interval from now.
    void start();
    bool isActive() const { return active_; }

signals:
    void timeout();

private:
    using Clock = std::chrono::steady_clock;

    void armWhenChanged();
    // The number of beats from the first one up to `time`; 0 before the first.
    Clock::rep beatsUpTo(Clock::time_point time) const;

    std::function<bool()> tickWouldChange_;
    std::chrono::milliseconds interval_{0};
    Clock::time_point firstBeat_;
    // When the loop last asked, woken or about to sleep: what changed since was changed by the
    // handlers that ran since.
    Clock::time_point lastAsked_;
    bool active_ = false;
    QTimer nextBeat_;
};

}  // namespace toolkit
