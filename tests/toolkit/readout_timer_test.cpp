// The readout timer: the first beat always ticks, later beats only when a tick would change
// what is shown; a change shows at the next beat, or at once when a beat passed while the
// handler that made it ran.
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "toolkit/readout_timer.h"

namespace toolkit {
namespace {

constexpr int kInterval = 20;

// A readout of one value, as the game's are: the tick copies the value to what is shown.
struct Readout {
    int value = 0;
    int shown = -1;
    int ticks = 0;
    ReadoutTimer timer{[this] { return shown != value; }};

    Readout() {
        timer.setInterval(kInterval);
        QObject::connect(&timer, &ReadoutTimer::timeout, [this] {
            shown = value;
            ++ticks;
        });
    }
};

// Runs the event loop for a while; returns how often it went to sleep meanwhile.
int RunLoopFor(int milliseconds, const std::function<void()>& atStart = {}) {
    int sleeps = 0;
    QEventLoop loop;
    const auto counter = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                          [&] { ++sleeps; });
    if (atStart) QTimer::singleShot(0, atStart);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counter);
    return sleeps;
}

TEST(ReadoutTimer, TicksAtTheFirstBeatThenOnlyWhenTheValueChanges) {
    Readout readout;
    readout.shown = readout.value;  // nothing to change: the first beat still ticks
    readout.timer.start();
    EXPECT_TRUE(readout.timer.isActive());
    EXPECT_EQ(readout.timer.interval(), kInterval);
    RunLoopFor(kInterval * 2);
    EXPECT_EQ(readout.ticks, 1);

    const int sleeps = RunLoopFor(kInterval * 10);
    EXPECT_EQ(readout.ticks, 1) << "no beat ticks while the value stays";
    EXPECT_LE(sleeps, 3) << "the loop slept through the beats";

    RunLoopFor(kInterval * 3, [&] { readout.value = 7; });
    EXPECT_EQ(readout.ticks, 2);
    EXPECT_EQ(readout.shown, 7);
}

TEST(ReadoutTimer, AChangeShowsAtTheNextBeatNotAtOnce) {
    Readout readout;
    readout.timer.start();
    RunLoopFor(kInterval * 2);
    ASSERT_EQ(readout.ticks, 1);

    // Changed from a handler: seen when the loop is about to sleep again, shown at the beat.
    bool shownAtOnce = true;
    RunLoopFor(kInterval * 3, [&] {
        readout.value = 3;
        QTimer::singleShot(0, [&] { shownAtOnce = readout.shown == 3; });
    });
    EXPECT_FALSE(shownAtOnce);
    EXPECT_EQ(readout.shown, 3);
    EXPECT_EQ(readout.ticks, 2);
}

TEST(ReadoutTimer, AnOverdueTickComesAsSoonAsAHandlerThatOutlastsABeatReturns) {
    // Long beats, so that the next beat and "at once" lie far apart even on a busy machine.
    constexpr int kLongInterval = 100;
    Readout readout;
    readout.timer.setInterval(kLongInterval);
    readout.timer.start();
    RunLoopFor(kLongInterval + kLongInterval / 2);
    ASSERT_EQ(readout.ticks, 1);

    // Begun right after a beat, it ends a fifth of an interval after the next one.
    using Clock = std::chrono::steady_clock;
    Clock::time_point handlerEnded, ticked;
    const auto atTick = QObject::connect(&readout.timer, &ReadoutTimer::timeout, [&] { ticked = Clock::now(); });
    QSignalSpy beat(&readout.timer, &ReadoutTimer::timeout);
    readout.value = 1;
    ASSERT_TRUE(beat.wait(kLongInterval * 2));
    RunLoopFor(kLongInterval * 3, [&] {
        readout.value = 2;
        QThread::msleep(kLongInterval * 6 / 5);
        handlerEnded = Clock::now();
    });
    QObject::disconnect(atTick);

    EXPECT_EQ(readout.shown, 2);
    EXPECT_EQ(readout.ticks, 3);
    const double waited = std::chrono::duration<double, std::milli>(ticked - handlerEnded).count();
    EXPECT_LT(waited, kLongInterval * 0.4) << "the tick waited for the next beat";
}

TEST(ReadoutTimer, StaysQuietUntilStarted) {
    Readout readout;
    RunLoopFor(kInterval * 3, [&] { readout.value = 5; });
    EXPECT_FALSE(readout.timer.isActive());
    EXPECT_EQ(readout.ticks, 0);
}

}  // namespace
}  // namespace toolkit
