// A deliberate data race inside a Qt event handler, for the test that ThreadSanitizer reports
// it under the suite's suppressions:  racy_qt_handler queued-call|delivered-message
// A thread of its own writes a value and the handler reads it with nothing to order the two:
// the flag between them is relaxed, so it only tells the handler when to look.

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cstdio>
#include <string_view>
#include <thread>

#include "sonomerge/platform/message_window.h"
#include "sonomerge/qt_event_loop.h"

namespace {

using namespace sonomerge::platform;

int shared = 0;
std::atomic<bool> written{false};

void writeUnordered() {
    shared = 42;
    written.store(true, std::memory_order_relaxed);
}

void readUnordered() {
    while (!written.load(std::memory_order_relaxed)) std::this_thread::yield();
    std::printf("read %d\n", shared);
    QCoreApplication::quit();
}

LRESULT racyProcedure(HWND, uint32_t, WPARAM, LPARAM) {
    readUnordered();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view handler = argc == 2 ? argv[1] : "";
    QCoreApplication application(argc, argv);
    HWND window = nullptr;
    if (handler == "queued-call") {
        QMetaObject::invokeMethod(
            &application, [] { readUnordered(); }, Qt::QueuedConnection);
    } else if (handler == "delivered-message") {
        sonomerge::DeliverMessagesInQtEventLoop();
        RegisterClass({"Racy", &racyProcedure});
        window = CreateWindow("Racy");
        PostMessage(window, 0x400, 0, 0);
    } else {
        std::fprintf(stderr, "usage: racy_qt_handler queued-call|delivered-message\n");
        return 2;
    }
    std::thread writer(writeUnordered);
    QCoreApplication::exec();
    writer.join();
    if (window) DestroyWindow(window);
    return 0;
}
