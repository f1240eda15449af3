#include "sonomerge/qt_event_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>
#include <set>

#include "sonomerge/platform/message_window.h"

namespace sonomerge {
namespace {

void deliverOn(QObject* receiver) {
    QMetaObject::invokeMethod(
        receiver, [] { platform::DispatchPendingMessages(); }, Qt::QueuedConnection);
}

// The receivers of every thread that installed the wake-up.
std::mutex receiversMutex;
std::set<QObject*> receivers;

// A wake-up is lost when no application runs to deliver it: none was made yet, or the
// application ended with the queued call still in its queue. The thread's mailbox then waits
// for a delivery that never comes, so each new application delivers every mailbox once.
void deliverEverywhere() {
    std::lock_guard lock(receiversMutex);
    for (QObject* receiver : receivers) deliverOn(receiver);
}

// Lives on the thread that installed the wake-up, so that Qt runs the queued call there.
struct Receiver {
    QObject object;
    Receiver() {
        std::lock_guard lock(receiversMutex);
        receivers.insert(&object);
    }
    ~Receiver() {
        std::lock_guard lock(receiversMutex);
        receivers.erase(&object);
    }
};

thread_local std::unique_ptr<Receiver> receiver;

}  // namespace

void DeliverMessagesInQtEventLoop() {
    if (receiver) return;
    receiver = std::make_unique<Receiver>();
    static std::once_flag everyApplication;
    std::call_once(everyApplication, [] { qAddPreRoutine(&deliverEverywhere); });  // and the one running now
    platform::SetWakeUp([target = &receiver->object] {
        if (QCoreApplication::instance() == nullptr) return;  // the next application delivers it
        deliverOn(target);
    });
}

}  // namespace sonomerge
