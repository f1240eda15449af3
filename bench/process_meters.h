#pragma once
// A running program observed from outside, through its CPU clock and /proc.

#include <sys/types.h>

#include <cstdint>

namespace bench {

// CPU time of all the threads of a process so far, living or ended, in nanoseconds, from the
// process's own CPU clock; 0 when it cannot be read.
uint64_t CpuNanosecondsOf(pid_t pid);
// Resident memory now, in bytes; 0 when it cannot be read.
uint64_t ResidentBytesOf(pid_t pid);

}  // namespace bench
