// Idle close of the mixer's streams: the timer thread's shot runs on the stream's thread when
// that thread delivers its messages, and closes the device only once it has been idle long enough.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "platform/idle_close.h"

namespace {

using sonomerge::platform::DispatchPendingMessages;
using sonomerge::platform::IdleClose;
using sonomerge::platform::WaitMessage;
using Clock = IdleClose::Clock;
using namespace std::chrono_literals;

constexpr Clock::duration kIdleTime = 50ms;

// A device as the stream owns it: busy until told otherwise, and counting its closes.
struct Device {
    std::optional<Clock::time_point> idleSince;
    int closes = 0;
    std::optional<Clock::time_point> closedAt;
};

class IdleCloseTest : public ::testing::Test {
protected:
    std::unique_ptr<IdleClose> watch() {
        return std::make_unique<IdleClose>(
            kIdleTime, [this] { return device_.idleSince; },
            [this] {
                ++device_.closes;
                device_.closedAt = Clock::now();
            });
    }
    // The stream's thread at work: delivers its messages for the time given.
    static void deliverFor(Clock::duration time) {
        const Clock::time_point end = Clock::now() + time;
        while (Clock::now() < end) {
            WaitMessage(std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()));
            DispatchPendingMessages();
        }
    }

    // The device falls idle now; the thread delivers its messages until it has been closed.
    void fallIdleAndExpectOneClose(IdleClose& idleClose) {
        const Clock::time_point idle = Clock::now();
        device_.idleSince = idle;
        idleClose.arm();
        deliverFor(4 * kIdleTime);
        EXPECT_EQ(device_.closes, 1);
        ASSERT_TRUE(device_.closedAt);
        EXPECT_GE(*device_.closedAt - idle, kIdleTime);
    }

    Device device_;
};

TEST_F(IdleCloseTest, ClosesOnceIdleForTheIdleTime) {
    auto idleClose = watch();
    fallIdleAndExpectOneClose(*idleClose);
}

TEST_F(IdleCloseTest, ABusyDeviceStaysOpenAndClosesOnceItFallsIdle) {
    auto idleClose = watch();
    idleClose->arm();
    deliverFor(3 * kIdleTime);
    EXPECT_EQ(device_.closes, 0);
    fallIdleAndExpectOneClose(*idleClose);  // armed already: arming again changes nothing
}

TEST_F(IdleCloseTest, NothingClosesWithoutTheThreadDeliveringItsMessages) {
    auto idleClose = watch();
    device_.idleSince = Clock::now();
    idleClose->arm();
    std::this_thread::sleep_for(3 * kIdleTime);
    EXPECT_EQ(device_.closes, 0);
    deliverFor(kIdleTime);
    EXPECT_EQ(device_.closes, 1);
}

TEST_F(IdleCloseTest, DisarmedOrDestroyedItNeverCloses) {
    auto disarmed = watch();
    device_.idleSince = Clock::now();
    disarmed->arm();
    disarmed->disarm();
    deliverFor(3 * kIdleTime);
    EXPECT_EQ(device_.closes, 0);

    // Its shot already queued when it goes: the shot goes with it.
    auto destroyed = watch();
    destroyed->arm();
    std::this_thread::sleep_for(3 * kIdleTime);
    destroyed.reset();
    deliverFor(kIdleTime);
    EXPECT_EQ(device_.closes, 0);
}

}  // namespace
