// Message windows: classes, posting and dispatch, destruction, and posting across threads.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "sonomerge/platform/message_window.h"
#include "sonomerge/qt_event_loop.h"

namespace platform = sonomerge::platform;

using namespace platform;

namespace {

// One call of a window procedure together with the thread it ran on. The defaulted comparison
// covers every field, so comparing two lists checks content, order, window and thread at once.
struct Received {
    HWND window;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
    bool operator==(const Received&) const = default;
};

// Window procedures are plain functions, so what they see is kept here.
std::vector<Received> received;

// Appends without a lock, so only one thread at a time may be delivering to it; a test whose
// window lives on another thread reads the list after joining that thread. The other procedures
// here call it first and then add their own behaviour.
LRESULT recordingProcedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    received.push_back({window, message, wParam, lParam, std::this_thread::get_id()});
    return 0;
}

class MessageWindows : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        // The result is ignored on purpose: class names stay registered, so from the second test
        // in a process on this call is refused as a duplicate and the earlier registration serves.
        // Only the window has to be new.
        RegisterClass({"Recorder", &recordingProcedure});
        window = CreateWindow("Recorder");
        ASSERT_NE(window, nullptr);
    }
    // Destroying the window also drops what a test left queued for it, so nothing leaks into the
    // next test's dispatch count.
    void TearDown() override { DestroyWindow(window); }

    // Takes the id of the calling thread, so it must be called on the thread that is expected to
    // dispatch.
    Received expected(uint32_t message, WPARAM wParam, LPARAM lParam) const {
        return {window, message, wParam, lParam, std::this_thread::get_id()};
    }

    HWND window = nullptr;
};

TEST_F(MessageWindows, DeliverPostedMessagesInOrderOnDispatch) {
    EXPECT_TRUE(PostMessage(window, 0x3BD, 1, -2));
    EXPECT_TRUE(PostMessage(window, 0x400, 3, 4));
    // Posting only queues: the procedure must not have run before the dispatch below.
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(DispatchPendingMessages(), 2);
    EXPECT_EQ(received, (std::vector<Received>{expected(0x3BD, 1, -2), expected(0x400, 3, 4)}));
    // Delivered messages have left the queue, so a second dispatch finds nothing.
    EXPECT_EQ(DispatchPendingMessages(), 0);
}

// Posts a successor from inside the handler while wParam is below 3, so a first post with 0 leads
// to four calls, with 0, 1, 2 and 3.
LRESULT chainingProcedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    recordingProcedure(window, message, wParam, lParam);
    if (wParam < 3) PostMessage(window, message, wParam + 1, lParam);
    return 0;
}

TEST_F(MessageWindows, DispatchAlsoDeliversWhatHandlersPostMeanwhile) {
    RegisterClass({"Chain", &chainingProcedure});
    HWND chain = CreateWindow("Chain");
    PostMessage(chain, 0x3BD, 0, 0);
    // One message is queued at the start and three more appear during the run. A dispatch that
    // only handled what was queued when it began would return 1.
    EXPECT_EQ(DispatchPendingMessages(), 4);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received.back().wParam, 3u);
    DestroyWindow(chain);
}

// Records before it throws, so the failed call still shows up in the list.
LRESULT throwingProcedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    recordingProcedure(window, message, wParam, lParam);
    throw std::runtime_error("Failed to write block to device");
}

TEST_F(MessageWindows, AFailingHandlerIsReportedAndDispatchGoesOn) {
    RegisterClass({"Thrower", &throwingProcedure});
    HWND thrower = CreateWindow("Thrower");
    PostMessage(thrower, 0x3BD, 1, 0);
    // Queued behind the failing message and for another window: it arrives only if the exception
    // is caught for each message and not around the whole loop.
    PostMessage(window, 0x3BD, 2, 0);
    testing::internal::CaptureStderr();
    // The message whose handler threw counts as delivered too.
    EXPECT_EQ(DispatchPendingMessages(), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to write block to device"), std::string::npos);
    EXPECT_EQ(received.size(), 2u);
    DestroyWindow(thrower);
}

TEST_F(MessageWindows, DestroyingAWindowDropsItsQueuedMessages) {
    HWND doomed = CreateWindow("Recorder");
    PostMessage(doomed, 0x3BD, 1, 0);
    PostMessage(window, 0x3BD, 2, 0);
    // Destruction removes the messages of this window alone; of the two queued, the one for the
    // fixture's window is left.
    EXPECT_TRUE(DestroyWindow(doomed));
    EXPECT_EQ(DispatchPendingMessages(), 1);
    EXPECT_EQ(received, (std::vector<Received>{expected(0x3BD, 2, 0)}));
    // From here the handle is dead: posting to it and destroying it again both report failure.
    EXPECT_FALSE(PostMessage(doomed, 0x3BD, 3, 0));
    EXPECT_FALSE(DestroyWindow(doomed));
}

TEST(WindowClasses, RegisterOnceAndCreateOnlyKnownClasses) {
    EXPECT_TRUE(RegisterClass({"Once", &recordingProcedure}));
    EXPECT_FALSE(RegisterClass({"Once", &recordingProcedure}));
    // Read straight after the refused call, before a later call can change the last error.
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_FALSE(RegisterClass({"", &recordingProcedure}));
    EXPECT_FALSE(RegisterClass({"NoProcedure", nullptr}));
    EXPECT_EQ(CreateWindow("Never registered"), nullptr);
    EXPECT_EQ(DefWindowProc(nullptr, 0x10, 1, 2), 0);
}

TEST_F(MessageWindows, PostsFromManyThreadsAllArriveInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([this, t] {
            // wParam names the posting thread and lParam counts its posts, which lets the check
            // below follow each thread separately.
            for (int i = 0; i < kEach; ++i) PostMessage(window, 0x3BD, static_cast<WPARAM>(t), i);
        });
    // Joining first means all 800 messages are queued, so the count of a single dispatch is exact.
    for (auto& poster : posters) poster.join();
    EXPECT_EQ(DispatchPendingMessages(), kThreads * kEach);
    std::vector<LPARAM> next(kThreads, 0);
    // Threads may interleave freely, but each one's own posts must keep their order. As (wParam,
    // lParam), the run (0,0), (2,0), (0,1) passes, while (0,1) ahead of (0,0) fails, since next[0]
    // is still 0.
    for (const Received& message : received) {
        EXPECT_EQ(message.thread, std::this_thread::get_id());
        EXPECT_EQ(message.lParam, next[message.wParam]++);
    }
}

TEST_F(MessageWindows, WaitingEndsWithAPostFromAnotherThreadOrAtTheTimeout) {
    using std::chrono::milliseconds;
    EXPECT_FALSE(WaitMessage(milliseconds(10)));  // nothing comes
    std::thread poster([this] { PostMessage(window, 0x3BD, 5, 6); });
    // The post may land before the wait begins or during it; the result is true either way.
    EXPECT_TRUE(WaitMessage(milliseconds(60'000)));  // a guard, not a measure
    poster.join();
    // A zero timeout only looks at the queue. Waiting takes nothing out of it, so the message is
    // still there for the dispatch.
    EXPECT_TRUE(WaitMessage(milliseconds(0)));  // still queued until dispatched
    EXPECT_EQ(DispatchPendingMessages(), 1);
    EXPECT_EQ(received, std::vector{expected(0x3BD, 5, 6)});
}

TEST(MessageWindowThreads, AWindowReceivesOnTheThreadThatCreatedIt) {
    received.clear();
    RegisterClass({"Worker", &recordingProcedure});
    // Atomic because the worker publishes the handle while this thread spins on it.
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> done{false};
    std::thread::id workerId;
    std::thread worker([&] {
        window = CreateWindow("Worker");
        while (!done) DispatchPendingMessages();
        // The loop's last dispatch may have ended just before the post, with `done` set before the
        // next check. As the post comes before `done`, this extra dispatch is sure to find it.
        DispatchPendingMessages();
        DestroyWindow(window);
    });
    // Taken before the join, since a joined std::thread no longer has the id.
    workerId = worker.get_id();
    while (window.load() == nullptr) std::this_thread::yield();
    EXPECT_EQ(DispatchPendingMessages(), 0);  // not this thread's window
    PostMessage(window, 0x3BD, 7, 8);
    EXPECT_FALSE(DestroyWindow(window));  // only its own thread may
    done = true;
    worker.join();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].thread, workerId);
    EXPECT_EQ(received[0].wParam, 7u);
}

// Quits on exactly the third record, so the list must be cleared before the run; with older
// entries in it the count could pass 3 without ending the loop.
LRESULT quittingProcedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    recordingProcedure(window, message, wParam, lParam);
    if (received.size() == 3) QCoreApplication::quit();
    return 0;
}

TEST(MessageWindowEventLoop, DeliversPostsFromOtherThreadsWithoutExplicitDispatch) {
    int argc = 1;
    char name[] = "message_window_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // From here a post has to wake the event loop by itself: the test never calls the dispatch
    // function.
    sonomerge::DeliverMessagesInQtEventLoop();
    received.clear();
    RegisterClass({"Quitter", &quittingProcedure});
    HWND window = CreateWindow("Quitter");
    // These posts may come before exec() starts or while it runs, and both must be delivered on
    // the application's thread.
    std::thread poster([window] {
        for (int i = 0; i < 3; ++i) PostMessage(window, 0x3BD, 0, i);
    });
    QTimer::singleShot(10'000, &application, &QCoreApplication::quit);  // a guard, not a measure
    application.exec();
    poster.join();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2].lParam, 2);
    EXPECT_EQ(received[2].thread, std::this_thread::get_id());
    DestroyWindow(window);
}

// Runs an application until the Quitter has had its three posts, or gives up after a guard.
void runUntilThreeReceived() {
    // QCoreApplication refers to argc and argv for as long as it lives, so they are declared
    // before it and outlive it.
    int argc = 1;
    char name[] = "message_window_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QTimer::singleShot(10'000, &application, &QCoreApplication::quit);  // a guard, not a measure
    application.exec();
}

// What is posted while no application runs waits for the next one: before the first, and after
// one that ended with its delivery still queued. The one after that is woken as usual.
TEST(MessageWindowEventLoop, TheFirstApplicationDeliversWhatCameBeforeIt) {
    // Called with no application in existence yet; the setting has to hold for the one created
    // later.
    sonomerge::DeliverMessagesInQtEventLoop();
    received.clear();
    RegisterClass({"Quitter", &quittingProcedure});
    HWND window = CreateWindow("Quitter");
    for (int i = 0; i < 3; ++i) PostMessage(window, 0x3BD, 0, i);
    runUntilThreeReceived();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2].thread, std::this_thread::get_id());
    DestroyWindow(window);
}

TEST(MessageWindowEventLoop, AnApplicationThatEndedLeavesItsPostsToTheNext) {
    received.clear();
    RegisterClass({"Quitter", &quittingProcedure});
    HWND window = CreateWindow("Quitter");
    {
        int argc = 1;
        char name[] = "message_window_test";
        char* argv[] = {name, nullptr};
        QCoreApplication ended(argc, argv);
        sonomerge::DeliverMessagesInQtEventLoop();
        PostMessage(window, 0x3BD, 0, 0);  // its delivery is queued, and dropped with it
    }
    PostMessage(window, 0x3BD, 0, 1);  // between two applications
    PostMessage(window, 0x3BD, 0, 2);
    // Needs all three to quit before the guard: the post whose wake-up went down with the first
    // application, and the two made between the applications.
    runUntilThreeReceived();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2].lParam, 2);

    // Starts the count at 0 again for quittingProcedure. The second half checks that the leftover
    // delivery has not blocked later wake-ups.
    received.clear();
    std::thread poster([window] {
        for (int i = 0; i < 3; ++i) PostMessage(window, 0x3BD, 0, i);
    });
    runUntilThreeReceived();
    poster.join();
    EXPECT_EQ(received.size(), 3u);
    DestroyWindow(window);
}

TEST(MessageBeeps, RingTheBellAndLog) {
    testing::internal::CaptureStderr();
    MessageBeep(1);
    const std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(logged.empty());
    // The bell character has to come first, ahead of the log text that carries the argument.
    EXPECT_EQ(logged[0], '\a');
    EXPECT_NE(logged.find("beep 1"), std::string::npos);
}

}  // namespace
