// Message windows. Each thread that creates windows has a mailbox; a post appends to the
// mailbox of the window's thread and, when that thread has installed a wake-up, calls it so
// that the thread's event loop delivers the mailbox. Without one (tools, tests, the offline
// driver) DispatchPendingMessages() delivers it.

#include "sonomerge/platform/message_window.h"
#include "platform/window_dispatch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace sonomerge::platform {
namespace {

constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr uint32_t ERROR_CANNOT_FIND_WND_CLASS = 1407;

thread_local uint32_t lastError = 0;

struct Message {
    HWND window;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

struct Mailbox {
    std::mutex mutex;
    std::deque<Message> messages;
    std::condition_variable arrived;
    bool wakePending = false;
    WakeUp wakeUp;
};

thread_local std::shared_ptr<Mailbox> threadMailbox;

Mailbox& ownMailbox() {
    if (!threadMailbox) threadMailbox = std::make_shared<Mailbox>();
    return *threadMailbox;
}

std::mutex classesMutex;
std::map<std::string, WNDPROC> classes;

// Live windows. A post looks up and queues under this lock, and destruction unlists and
// purges under it, so no message outlives its window.
std::mutex windowsMutex;
std::set<HWND> windows;

}  // namespace

struct MessageWindow {
    WNDPROC procedure;
    std::shared_ptr<Mailbox> mailbox;
    std::thread::id thread;
    void* userData;
};

bool RegisterClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || windowClass.procedure == nullptr) {
        lastError = ERROR_INVALID_PARAMETER;
        return false;
    }
    std::lock_guard lock(classesMutex);
    if (!classes.emplace(windowClass.name, windowClass.procedure).second) {
        lastError = ERROR_CLASS_ALREADY_EXISTS;
        return false;
    }
    return true;
}

uint32_t GetLastError() { return lastError; }

HWND CreateWindow(const std::string& className, void* userData) {
    WNDPROC procedure = nullptr;
    {
        std::lock_guard lock(classesMutex);
        const auto found = classes.find(className);
        if (found == classes.end()) {
            lastError = ERROR_CANNOT_FIND_WND_CLASS;
            return nullptr;
        }
        procedure = found->second;
    }
    ownMailbox();
    auto* window = new MessageWindow{procedure, threadMailbox, std::this_thread::get_id(), userData};
    std::lock_guard lock(windowsMutex);
    windows.insert(window);
    return window;
}

void* GetWindowUserData(HWND window) { return window->userData; }

bool DestroyWindow(HWND window) {
    std::lock_guard lock(windowsMutex);
    if (!windows.contains(window)) {
        lastError = ERROR_INVALID_WINDOW_HANDLE;
        return false;
    }
    // Only the owning thread may, so a window never vanishes under its own dispatch.
    if (window->thread != std::this_thread::get_id()) {
        lastError = ERROR_ACCESS_DENIED;
        return false;
    }
    windows.erase(window);
    {
        std::lock_guard mailboxLock(window->mailbox->mutex);
        std::erase_if(window->mailbox->messages, [window](const Message& m) { return m.window == window; });
    }
    delete window;
    return true;
}

bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(windowsMutex);
    if (!windows.contains(window)) {
        lastError = ERROR_INVALID_WINDOW_HANDLE;
        return false;
    }
    Mailbox& mailbox = *window->mailbox;
    WakeUp wake;
    {
        std::lock_guard mailboxLock(mailbox.mutex);
        mailbox.messages.push_back({window, message, wParam, lParam});
        mailbox.arrived.notify_one();
        if (!mailbox.wakePending && mailbox.wakeUp) {
            mailbox.wakePending = true;
            wake = mailbox.wakeUp;
        }
    }
    if (wake) wake();
    return true;
}

void SetWakeUp(WakeUp wakeUp) {
    Mailbox& mailbox = ownMailbox();
    std::lock_guard lock(mailbox.mutex);
    mailbox.wakeUp = std::move(wakeUp);
    mailbox.wakePending = false;
}

namespace {

// Takes the messages that pick chooses from the mailbox one at a time and delivers them.
template <typename Pick>
int Deliver(Mailbox& mailbox, Pick pick) {
    int delivered = 0;
    for (;;) {
        Message next{};
        {
            std::lock_guard lock(mailbox.mutex);
            const auto found = pick(mailbox.messages);
            if (found == mailbox.messages.end()) return delivered;
            next = *found;
            mailbox.messages.erase(found);
        }
        ++delivered;
        // A failure must not unwind through the event loop that called us.
        try {
            next.window->procedure(next.window, next.message, next.wParam, next.lParam);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "message 0x%X: %s\n", next.message, failure.what());
        }
    }
}

}  // namespace

int DispatchPendingMessages() {
    Mailbox& mailbox = ownMailbox();
    {
        // What is posted from now on wakes the thread again.
        std::lock_guard lock(mailbox.mutex);
        mailbox.wakePending = false;
    }
    return Deliver(mailbox, [](std::deque<Message>& messages) { return messages.begin(); });
}

int DispatchWindowMessages(HWND window) {
    // The window may go in one of its own handlers: its mailbox is held, the window never read again.
    const std::shared_ptr<Mailbox> mailbox = window->mailbox;
    return Deliver(*mailbox, [window](std::deque<Message>& messages) {
        return std::find_if(messages.begin(), messages.end(),
                            [window](const Message& m) { return m.window == window; });
    });
}

bool WaitMessage(std::chrono::milliseconds timeout) {
    Mailbox& mailbox = ownMailbox();
    std::unique_lock lock(mailbox.mutex);
    return mailbox.arrived.wait_for(lock, timeout, [&mailbox] { return !mailbox.messages.empty(); });
}

LRESULT DefWindowProc(HWND, uint32_t, WPARAM, LPARAM) { return 0; }

void MessageBeep(uint32_t type) { std::fprintf(stderr, "\abeep %u: the audio device queue is damaged\n", type); }

}  // namespace sonomerge::platform
