#include "sonomerge/qt_event_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <memory>
#include <mutex>
#include <set>

#include "sonomerge/platform/message_window.h"

namespace sonomerge {
namespace {

// The wake-up posts from the thread that posted the message, and Debian's Qt hands its events
// over under locks that ThreadSanitizer cannot see. So the wake is a plain event that Qt alone
// queues and deletes, and that the receiver never reads: nothing of ours crosses unseen.
QEvent::Type DeliverEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void deliverOn(QObject* receiver) { QCoreApplication::postEvent(receiver, new QEvent(DeliverEvent())); }

// The receivers of every thread that installed the wake-up.
std::mutex installedMutex;
std::set<QObject*> installed;

// A wake-up is lost when no application runs to deliver it: none was made yet, or the
// application ended with the event still in its queue. The thread's mailbox then waits for a
// delivery that never comes, so each new application delivers every mailbox once.
void deliverEverywhere() {
    std::lock_guard lock(installedMutex);
    for (QObject* each : installed) deliverOn(each);
}

// Lives on the thread that installed the wake-up, so that Qt delivers the event there.
class Receiver : public QObject {
public:
    Receiver() {
        std::lock_guard lock(installedMutex);
        installed.insert(this);
    }
    ~Receiver() override {
        std::lock_guard lock(installedMutex);
        installed.erase(this);
    }

protected:
    void customEvent(QEvent*) override { platform::DispatchPendingMessages(); }
};

thread_local std::unique_ptr<Receiver> receiver;

}  // namespace

void DeliverMessagesInQtEventLoop() {
    if (receiver) return;
    receiver = std::make_unique<Receiver>();
    DeliverEvent();  // registered before any thread may post it
    static std::once_flag everyApplication;
    std::call_once(everyApplication, [] { qAddPreRoutine(&deliverEverywhere); });  // and the one running now
    platform::SetWakeUp([target = receiver.get()] {
        if (QCoreApplication::instance() == nullptr) return;  // the next application delivers it
        deliverOn(target);
    });
}

}  // namespace sonomerge
