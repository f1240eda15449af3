#pragma once
// SIGTERM, SIGINT and SIGHUP become a Qt signal on the UI thread, so that a stop from a terminal
// or a logout closes the main window the way its close box does.

#include <QObject>

class QSocketNotifier;

namespace game {

class StopSignals : public QObject {
    Q_OBJECT
public:
    // Call first thing in main: a stop signal from then on is kept until the event loop takes it.
    // A signal that the process started with ignored stays ignored (nohup).
    static void installHandlers();

    // One per process, created after the application object and before the main window.
    explicit StopSignals(QObject* parent = nullptr);

signals:
    void stopRequested(int signalNumber);

protected:
    // A stop that came before anyone listened is delivered once someone connects.
    void connectNotify(const QMetaMethod& signal) override;

private:
    void takeArrivedSignals();
    void deliverPendingStop();

    QSocketNotifier* notifier_;
    int pendingSignal_ = 0;
};

}  // namespace game
