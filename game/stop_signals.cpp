/*
 * Carries a stop out of the signal handler, where very few calls are allowed, into ordinary Qt
 * code. The handler writes one byte to a pipe, the notifier wakes the event loop, and
 * takeArrivedSignals drains the pipe and emits stopRequested. With nobody connected, the number
 * waits in pendingSignal_ until connectNotify queues its delivery. The pipe has to exist before
 * the handlers and the notifier that use it.
 */
#include "stop_signals.h"

#include <QApplication>
#include <QMetaMethod>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace game {
namespace {

constexpr int StopSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes the signal number into this pipe; the UI thread reads it.
int stopPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signalNumber) {
    // The handler may interrupt code that is about to read errno, so a failed write must not
    // change it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a pending stop.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

// The most recent of the signals waiting in the pipe, or 0.
int DrainStopPipe() {
    int last = 0;
    unsigned char bytes[64];
    for (;;) {
        const ssize_t count = ::read(stopPipe[0], bytes, sizeof bytes);
        if (count > 0) {
            last = bytes[count - 1];
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        // Reached once the non-blocking pipe is empty and read fails with EAGAIN.
        return last;
    }
}

// A stop before the main window listens must not hang on a start-up message box.
void CloseModalWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
}

}  // namespace

void StopSignals::installHandlers() {
    // The constructor calls this again after main; the pipe and handlers are made once.
    if (stopPipe[0] >= 0) return;
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot create the stop signal pipe");

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // Lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : StopSignalNumbers) {
        struct sigaction previous {};
        ::sigaction(signalNumber, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN) ::sigaction(signalNumber, &action, nullptr);
    }
}

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    installHandlers();
    notifier_ = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::takeArrivedSignals);
}

void StopSignals::connectNotify(const QMetaMethod& signal) {
    // Queued, so the signal is emitted from the event loop after the connect call has finished.
    if (signal == QMetaMethod::fromSignal(&StopSignals::stopRequested) && pendingSignal_ != 0)
        QMetaObject::invokeMethod(this, &StopSignals::deliverPendingStop, Qt::QueuedConnection);
}

void StopSignals::takeArrivedSignals() {
    const int signalNumber = DrainStopPipe();
    if (signalNumber == 0) return;
    if (isSignalConnected(QMetaMethod::fromSignal(&StopSignals::stopRequested))) {
        emit stopRequested(signalNumber);
        return;
    }
    pendingSignal_ = signalNumber;
    CloseModalWindow();
}

void StopSignals::deliverPendingStop() {
    const int signalNumber = pendingSignal_;
    // Cleared before emitting: when several connections each queued a delivery, the later ones
    // find 0 and do nothing.
    pendingSignal_ = 0;
    if (signalNumber != 0) emit stopRequested(signalNumber);
}

}  // namespace game
