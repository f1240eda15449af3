// SIGTERM, SIGINT and SIGHUP reach the UI thread as stopRequested, also when they come early.

#include "stop_signals.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace game::test {
namespace {

class StopSignalsTest : public ::testing::TestWithParam<int> {
protected:
    StopSignalsTest() {
        // A broken delivery must fail the test, not hang it.
        QTimer::singleShot(30000, &app_, [] { QCoreApplication::exit(1); });
    }

    // Runs the event loop until the first stopRequested; returns its signal number.
    int runUntilStop() {
        int received = 0;
        QObject::connect(&stops_, &StopSignals::stopRequested, &app_, [&received](int signalNumber) {
            received = signalNumber;
            QCoreApplication::exit(0);
        });
        EXPECT_EQ(app_.exec(), 0) << "no stop arrived";
        return received;
    }

    int argc_ = 1;
    char name_[8] = "test";
    char* argv_[2] = {name_, nullptr};
    QApplication app_{argc_, argv_};
    StopSignals stops_;
};

TEST_P(StopSignalsTest, SignalBeforeTheEventLoopIsDeliveredOnceItRuns) {
    std::raise(GetParam());
    EXPECT_EQ(runUntilStop(), GetParam());
}

TEST_P(StopSignalsTest, SignalDuringTheEventLoopIsDelivered) {
    QTimer::singleShot(0, &app_, [] { std::raise(GetParam()); });
    EXPECT_EQ(runUntilStop(), GetParam());
}

TEST_P(StopSignalsTest, SignalWhileNobodyListensClosesTheModalBoxAndWaits) {
    QMessageBox box(QMessageBox::Critical, "box", "start-up error", QMessageBox::Ok);
    QTimer::singleShot(0, &app_, [] { std::raise(GetParam()); });
    box.exec();  // returns only because the stop closed it

    EXPECT_EQ(runUntilStop(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(StopSignals, StopSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace game::test
