/*
 * Turns SIGINT and SIGTERM into a Qt signal. block() keeps them pending, the constructor opens a
 * signalfd on the same set, and the notifier calls take() once the descriptor is readable.
 */
#include "stop_signal.h"

#include <QSocketNotifier>

#include <csignal>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

namespace sonomerge::tools {
namespace {

sigset_t StopSignalSet() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    return stopSignals;
}

}  // namespace

void StopSignal::block() {
    const sigset_t stopSignals = StopSignalSet();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
}

StopSignal::StopSignal(QObject* parent) : QObject(parent) {
    const sigset_t stopSignals = StopSignalSet();
    fd_ = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("Cannot read the stop signals");
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignal::take);
}

StopSignal::~StopSignal() {
    // The notifier must go before its descriptor is closed; as a child object it would otherwise
    // outlive the close.
    delete notifier_;
    ::close(fd_);
}

void StopSignal::take() {
    signalfd_siginfo info{};
    // Empties the non-blocking descriptor, but keeps and emits only the first signal.
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (received_ == 0) {
            received_ = static_cast<int>(info.ssi_signo);
            emit arrived(received_);
        }
    }
}

}  // namespace sonomerge::tools
