#pragma once
// Message windows: hidden windows that receive posted messages on the thread that created
// them. Posting is safe from any thread. The thread delivers them itself, or an event loop does
// when the thread has installed a wake-up that schedules the delivery there.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "sonomerge/export.h"

namespace sonomerge::platform {

struct MessageWindow;  // owned by the message-window service
using HWND = MessageWindow*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

constexpr uint32_t ERROR_CLASS_ALREADY_EXISTS = 1410;

struct WindowClass {
    std::string name;
    WNDPROC procedure = nullptr;
};

// Returns false and sets the thread's last error when the class cannot be registered.
SONOMERGE_API bool RegisterClass(const WindowClass& windowClass);
SONOMERGE_API uint32_t GetLastError();
// Creates a hidden window of a registered class on the calling thread; null on failure.
// userData is the window's own, for its procedure to find what the window stands for.
SONOMERGE_API HWND CreateWindow(const std::string& className, void* userData = nullptr);
SONOMERGE_API void* GetWindowUserData(HWND window);
// Destroys the window; messages still queued for it are dropped.
SONOMERGE_API bool DestroyWindow(HWND window);
// Queues the message for the window's thread; false when the window does not exist.
SONOMERGE_API bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Delivers every message queued for the calling thread's windows, including those that
// handlers post meanwhile; returns how many were delivered. Tools and the offline driver
// use it where no event loop runs.
SONOMERGE_API int DispatchPendingMessages();
// Called on the posting thread when the calling thread's mailbox gets a message and no wake-up
// is outstanding; it must make this thread call DispatchPendingMessages() soon, for example
// by a queued call into its event loop. Empty: nobody is woken (the thread dispatches itself).
using WakeUp = std::function<void()>;
SONOMERGE_API void SetWakeUp(WakeUp wakeUp);
// Blocks until a message is queued for the calling thread's windows or the timeout passes;
// true when one is queued. With DispatchPendingMessages it makes a message loop of its own.
SONOMERGE_API bool WaitMessage(std::chrono::milliseconds timeout);
SONOMERGE_API LRESULT DefWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// The mixer's alarm for a damaged device queue: rings the terminal bell and logs.
SONOMERGE_API void MessageBeep(uint32_t type);

}  // namespace sonomerge::platform
