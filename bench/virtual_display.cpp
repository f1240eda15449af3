/*
 * Runs a private Xvfb for as long as the object lives. The constructor sends the server's standard
 * output to a file named after this process's id, polls that file for the display number and
 * builds name_ from it, which Run passes to each client as DISPLAY. Destruction stops the server
 * before removing the file.
 */
#include "virtual_display.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

// The tests' own process helpers, not the benchmarks' ChildProcess beside this file.
#include "../tests/support/child_process.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// Xvfb picks a free display number and writes it to its output.
VirtualDisplay::VirtualDisplay()
    : numberFile_(fs::temp_directory_path() / ("bench-display-" + std::to_string(getpid()))) {
    pid_ = Spawn({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {}, numberFile_,
                 "/dev/null");
    // The newline shows that the number is complete; atoi stops there, so "12\n" gives ":12".
    WaitFor([this] { return ReadText(numberFile_).find('\n') != std::string::npos; }, 10s);
    char display[16];
    std::snprintf(display, sizeof display, ":%d", std::atoi(ReadText(numberFile_).c_str()));
    name_ = display;
}

VirtualDisplay::~VirtualDisplay() {
    StopProcess(pid_, SIGTERM);
    fs::remove(numberFile_);
}

int VirtualDisplay::Run(const std::vector<std::string>& argv, std::string* out) const {
    const fs::path file = fs::temp_directory_path() / ("bench-display-" + std::to_string(getpid()) + ".out");
    // Waiting for the exit first means the file holds the client's whole output when it is read.
    const int exitCode = WaitForExit(Spawn(argv, {{"DISPLAY", name_}}, file, "/dev/null"));
    if (out) *out = ReadText(file);
    fs::remove(file);
    return exitCode;
}

}  // namespace bench
