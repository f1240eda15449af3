#pragma once
// Idle close for the mixer's streams, with no event loop of a toolkit: a timer thread posts
// the check to a message window of the stream's thread, which runs it whenever that thread
// delivers its messages.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "files/idle_close.h"
#include "sonomerge/platform/message_window.h"

namespace sonomerge::platform {

class IdleClose final : public files::IdleClose {
public:
    // Creates the message window on the calling thread, the stream's.
    IdleClose(Clock::duration idleTime, std::function<std::optional<Clock::time_point>()> idleSince,
              std::function<void()> close);
    ~IdleClose() override;

private:
    static LRESULT procedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
    void startTimer(Clock::duration delay) override;
    void stopTimer() override;
    bool timerActive() const override;
    void runTimer();

    HWND window_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> due_;  // the pending shot
    bool posted_ = false;                   // a shot waits in the window's queue
    bool ending_ = false;
    std::thread timer_;
};

}  // namespace sonomerge::platform
