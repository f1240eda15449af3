// The intervals of the game's own timers measured on its running windows: the after-run face's
// roll and slideshow timers and the epilogue's blink keep them to the millisecond. A coarse timer
// would let each tick wander by up to a twentieth of its interval and snap it to whole seconds.
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <vector>

#include "game/epilogue_window.h"
#include "main_window_fixture.h"

namespace game::test {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// A tick may come this much late on a busy machine, never earlier than its interval (Qt counts
// whole milliseconds, so up to one early).
constexpr double kLateAtMost = 80;
constexpr double kEarlyAtMost = 1;

struct Tick {
    Clock::time_point at;
    int nextInterval;  // the interval the handler set for the tick after this one
};

class TimerIntervalsTest : public MainWindowFixture {
protected:
    // Connected after the windows' own handlers: each record sees what the handler did.
    void record(QTimer& timer, std::vector<Tick>& ticks) {
        QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back({Clock::now(), timer.interval()}); });
    }
};

::testing::AssertionResult Within(Clock::time_point earliest, Clock::time_point latest, Clock::time_point at,
                                  double intervalMs) {
    const double early = Milliseconds(earliest - at).count();
    const double late = Milliseconds(at - latest).count();
    if (early <= kEarlyAtMost && late <= kLateAtMost) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a tick of " << intervalMs << " ms came "
                                         << (early > kEarlyAtMost ? early : late) << " ms "
                                         << (early > kEarlyAtMost ? "early" : "late");
}

TEST_F(TimerIntervalsTest, SlideshowRollAndBlinkKeepTheirIntervalsToTheMillisecond) {
    createWindow();
    std::vector<Tick> roll, slideshow, blink;
    record(window->Timer1, roll);
    record(window->Timer2, slideshow);

    const Clock::time_point beforeEpilogue = Clock::now();
    TForm3 epilogue;  // its blink starts at its creation
    const Clock::time_point afterEpilogue = Clock::now();
    record(epilogue.Timer1, blink);

    // As the end of a run starts them.
    const Clock::time_point afterRun = Clock::now();
    window->Timer1.start();
    window->Timer2.start();

    QEventLoop loop;
    QTimer::singleShot(15000 + int(kLateAtMost) + 20, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_EQ(slideshow.size(), 1u);
    EXPECT_TRUE(Within(afterRun + std::chrono::milliseconds(15000), afterRun + std::chrono::milliseconds(15000),
                       slideshow[0].at, 15000));

    ASSERT_GE(roll.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
        const auto due = afterRun + std::chrono::milliseconds(60 * (k + 1));
        EXPECT_TRUE(Within(due, due, roll[k].at, 60)) << "roll tick " << k;
    }

    // The first blink 5 s after creation, the next after the interval the first one drew.
    ASSERT_GE(blink.size(), 2u);
    EXPECT_TRUE(Within(beforeEpilogue + std::chrono::milliseconds(5000),
                       afterEpilogue + std::chrono::milliseconds(5000), blink[0].at, 5000));
    const auto drawn = std::chrono::milliseconds(blink[0].nextInterval);
    EXPECT_TRUE(Within(blink[0].at + drawn, blink[0].at + drawn, blink[1].at, blink[0].nextInterval));
}

}  // namespace
}  // namespace game::test
