// Message windows as QObjects: posting is a Qt posted event, so messages arrive on the
// window's own thread through its event loop, or through DispatchPendingMessages().

#include "platform/message_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <set>

namespace platform {
namespace {

constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr uint32_t ERROR_CANNOT_FIND_WND_CLASS = 1407;

thread_local uint32_t lastError = 0;
thread_local int deliveredMessages = 0;

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedMessage final : QEvent {
    PostedMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
        : QEvent(kPostedMessage), message(message), wParam(wParam), lParam(lParam) {}
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

std::mutex classesMutex;
std::map<std::string, WNDPROC> classes;

// Live windows: a post checks and queues under this lock, so it never reaches a window
// that is being destroyed.
std::mutex windowsMutex;
std::set<HWND> windows;

}  // namespace

struct MessageWindow final : QObject {
    explicit MessageWindow(WNDPROC procedure) : procedure(procedure) {}

    bool event(QEvent* event) override
    {
        if (event->type() != kPostedMessage)
            return QObject::event(event);
        const auto* posted = static_cast<PostedMessage*>(event);
        ++deliveredMessages;
        // An exception must not unwind through Qt's event dispatch.
        try {
            procedure(this, posted->message, posted->wParam, posted->lParam);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "message 0x%X: %s\n", posted->message, failure.what());
        }
        return true;
    }

    WNDPROC procedure;
};

bool RegisterClass(const WindowClass& windowClass)
{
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

uint32_t GetLastError()
{
    return lastError;
}

HWND CreateWindow(const std::string& className)
{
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
    auto* window = new MessageWindow(procedure);
    std::lock_guard lock(windowsMutex);
    windows.insert(window);
    return window;
}

bool DestroyWindow(HWND window)
{
    {
        std::lock_guard lock(windowsMutex);
        if (windows.erase(window) == 0) {
            lastError = ERROR_INVALID_WINDOW_HANDLE;
            return false;
        }
    }
    QCoreApplication::removePostedEvents(window, kPostedMessage);
    if (window->thread() == QThread::currentThread())
        delete window;
    else
        window->deleteLater();
    return true;
}

bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(windowsMutex);
    if (!windows.contains(window)) {
        lastError = ERROR_INVALID_WINDOW_HANDLE;
        return false;
    }
    QCoreApplication::postEvent(window, new PostedMessage(message, wParam, lParam));
    return true;
}

int DispatchPendingMessages()
{
    const int before = deliveredMessages;
    int passStart = 0;
    do {
        passStart = deliveredMessages;
        QCoreApplication::sendPostedEvents(nullptr, kPostedMessage);
    } while (deliveredMessages != passStart);
    return deliveredMessages - before;
}

LRESULT DefWindowProc(HWND, uint32_t, WPARAM, LPARAM)
{
    return 0;
}

void MessageBeep(uint32_t type)
{
    std::fprintf(stderr, "\abeep %u: the audio device queue is damaged\n", type);
}

}  // namespace platform
