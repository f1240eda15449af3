// wait_for_stop_handler PID EXECUTABLE
// Returns once process PID runs EXECUTABLE and catches SIGTERM, so that a stop sent then is
// acted on; exits 1 when the process ends first or after a minute.

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wait_for_stop_handler PID EXECUTABLE\n");
        return 2;
    }
    const pid_t pid = std::stoi(argv[1]);
    const std::filesystem::path executable = std::filesystem::canonical(argv[2]);
    // A process that has ended (a zombie too) no longer runs any program.
    const bool ready = testing_support::WaitFor(
        [&] {
            return testing_support::CatchesSignal(pid, executable, SIGTERM) ||
                   !std::filesystem::exists("/proc/" + std::to_string(pid) + "/exe");
        },
        std::chrono::seconds(60));
    return ready && testing_support::CatchesSignal(pid, executable, SIGTERM) ? 0 : 1;
}
