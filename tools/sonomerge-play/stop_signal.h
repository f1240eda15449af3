#pragma once
// SIGINT and SIGTERM as an event of the Qt loop. SDL puts handlers of its own on both that only
// queue an SDL event nobody reads here; with the two signals blocked in every thread and read
// from a signalfd, neither SDL's handlers nor the default action ever sees them.

#include <QObject>

class QSocketNotifier;

namespace sonomerge::tools {

class StopSignal : public QObject {
    Q_OBJECT
public:
    // Blocks the signals in the calling thread and in every thread started after it: call it
    // first thing in main. A signal that the process started with ignored stays ignored.
    static void block();

    // Made after the application object; a signal that came before is delivered all the same.
    explicit StopSignal(QObject* parent = nullptr);
    ~StopSignal() override;

    // The signal that arrived, 0 while none has.
    int received() const { return received_; }

signals:
    void arrived(int signalNumber);

private:
    void take();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

}  // namespace sonomerge::tools
