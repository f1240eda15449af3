// sonomerge-play: plays WAV files through the real audio device with the mixer component
// and exits when the last play's finished-play notice arrives, or at SIGINT or SIGTERM.

#include <QCoreApplication>

#include <iostream>
#include <vector>

#include "output_list.h"
#include "play_options.h"
#include "play_queue.h"
#include "session_report.h"
#include "sonomerge/component.h"
#include "stop_signal.h"
#include "sonomerge/qt_event_loop.h"

using namespace sonomerge;
using namespace sonomerge::tools;

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
// A run ended by a signal exits the way a shell reports it: 128 plus the signal's number.
constexpr int ExitBySignal = 128;

}  // namespace

int main(int argc, char** argv) {
    StopSignal::block();
    QCoreApplication application(argc, argv);
    sonomerge::DeliverMessagesInQtEventLoop();
    std::string error;
    const auto options = ParsePlayOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "sonomerge-play: " << error << "\n\n" << PlayUsage;
        return ExitUsage;
    }
    if (options->help) {
        std::cout << PlayUsage;
        return 0;
    }
    if (options->list) {
        const std::string list = OutputList();
        if (list.empty()) {
            std::cerr << "sonomerge-play: no audio output\n";
            return ExitFailure;
        }
        std::cout << list;
        return 0;
    }
    StopSignal stopSignal;
    try {
        TSonomerge mixer;
        const SessionSettings settings = SonomergeGetSettings(mixer.Session());
        std::cout << DeviceLine(settings) << '\n' << FormatLine(settings) << std::endl;
        bool allPlayed = false;
        {
            PlayQueue queue(mixer, options->files, options->mix);
            QObject::connect(&stopSignal, &StopSignal::arrived, &queue, &PlayQueue::stop);
            allPlayed = queue.playAll();
        }
        // The queue has freed its waves; the mixer releases the device as it goes.
        if (stopSignal.received() != 0) return ExitBySignal + stopSignal.received();
        return allPlayed ? 0 : ExitFailure;
    } catch (const ESonomergeError& failure) {
        std::cerr << "sonomerge-play: " << failure.what() << '\n';
        return ExitFailure;
    }
}
