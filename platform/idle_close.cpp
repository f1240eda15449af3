/*
 * Runs the idle check on the thread that owns the window: the timer thread sleeps until due_,
 * posts kCheck, and the window's procedure calls check() when the message is delivered. A shot is
 * first pending in due_, then marked by posted_; the mutex guards both, along with ending_.
 */
#include "platform/idle_close.h"

namespace sonomerge::platform {
namespace {

constexpr char kClassName[] = "sonomerge idle close";
constexpr uint32_t kCheck = 0x0401;  // lParam: the IdleClose

}  // namespace

IdleClose::IdleClose(Clock::duration idleTime, std::function<std::optional<Clock::time_point>()> idleSince,
                     std::function<void()> close)
    : files::IdleClose(idleTime, std::move(idleSince), std::move(close)) {
    // Registered once per process; a second registration only reports that it exists.
    RegisterClass({kClassName, &procedure});
    window_ = CreateWindow(kClassName);
    // Started last, since the thread posts to the window; without a window there is no thread, and
    // startTimer does nothing.
    if (window_ != nullptr) timer_ = std::thread([this] { runTimer(); });
}

IdleClose::~IdleClose() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_one();
    // Joined before the window goes, because the timer thread may still be posting to it.
    if (timer_.joinable()) timer_.join();
    // Drops a shot still queued, so none reaches this object once it is gone.
    if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT IdleClose::procedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message != kCheck) return DefWindowProc(window, message, wParam, lParam);
    auto* self = reinterpret_cast<IdleClose*>(lParam);
    {
        std::lock_guard lock(self->mutex_);
        if (!self->posted_) return 0;  // stopped after it was posted
        self->posted_ = false;
    }
    // Called with the mutex released: startTimer, stopTimer and timerActive lock it too, so a
    // check that reaches one of them would deadlock.
    self->check();
    return 0;
}

void IdleClose::startTimer(Clock::duration delay) {
    if (window_ == nullptr) return;
    {
        std::lock_guard lock(mutex_);
        due_ = Clock::now() + delay;
        // Disowns a message already queued: the procedure ignores it unless a newer shot has been
        // posted by then.
        posted_ = false;
    }
    changed_.notify_one();
}

void IdleClose::stopTimer() {
    {
        std::lock_guard lock(mutex_);
        due_.reset();
        posted_ = false;
    }
    changed_.notify_one();
}

bool IdleClose::timerActive() const {
    std::lock_guard lock(mutex_);
    // Between posting and delivery due_ is empty although a check is still to come, so posted_
    // counts as well.
    return due_.has_value() || posted_;
}

void IdleClose::runTimer() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!due_) {
            changed_.wait(lock);
        } else if (changed_.wait_until(lock, *due_) == std::cv_status::timeout && due_ && Clock::now() >= *due_) {
            // Reached only if due_ still holds a time that has passed, as a stop or restart may
            // have changed it while the wait had released the lock.
            due_.reset();
            posted_ = true;
            PostMessage(window_, kCheck, 0, reinterpret_cast<LPARAM>(this));
        }
    }
}

}  // namespace sonomerge::platform
