#include "sonomerge/qt_event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <memory>

#include "sonomerge/platform/message_window.h"

namespace sonomerge {
namespace {

// Lives on the thread that installed the wake-up, so that Qt runs the queued call there.
thread_local std::unique_ptr<QObject> receiver;

}  // namespace

void DeliverMessagesInQtEventLoop() {
    if (receiver) return;
    receiver = std::make_unique<QObject>();
    platform::SetWakeUp([target = receiver.get()] {
        if (QCoreApplication::instance() == nullptr) return;  // no event loop to run the call
        QMetaObject::invokeMethod(
            target, [] { platform::DispatchPendingMessages(); }, Qt::QueuedConnection);
    });
}

}  // namespace sonomerge
