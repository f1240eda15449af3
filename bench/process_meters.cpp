/*
 * Takes each reading afresh from the kernel, with no state kept between calls, so callers subtract
 * two CPU readings themselves.
 */
#include "process_meters.h"

#include <time.h>

#include <fstream>
#include <string>

namespace bench {

uint64_t CpuNanosecondsOf(pid_t pid) {
    clockid_t clock;
    timespec now{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0) return 0;
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

uint64_t ResidentBytesOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // The line counts in kB: 2048 kB gives 2,097,152 bytes.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

}  // namespace bench
