// A player for the stall test: plays LONG on channel 0 and, once it is continued after a stop,
// MARK on channel 1, plainly or replacing (the word given), then waits for both.
#include <csignal>
#include <cstring>

#include "sonomerge/mixer.h"

namespace {

volatile std::sig_atomic_t continued = 0;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    struct sigaction action = {};
    action.sa_handler = [](int) { continued = 1; };
    action.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &action, nullptr);

    sonomerge::Mixer mixer;
    const sonomerge::Wave sound = mixer.load(argv[2]);
    const sonomerge::Wave mark = mixer.load(argv[3]);
    mixer.play(0, sound);
    while (!continued && mixer.busy()) mixer.wait(std::chrono::milliseconds(10));
    if (!continued) return 3;  // the sound ended before any stop
    mixer.play(1, mark, {.replace = std::strcmp(argv[1], "replace") == 0});
    mixer.wait();
    return 0;
}
