#include "open_files_limit.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

namespace game {
namespace {

// Those a parent left open count against the limit too. Without /proc, the standard three.
rlim_t OpenDescriptors() {
    std::error_code error;
    rlim_t open = 0;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error))
        ++open;
    return error || open == 0 ? 3 : open - 1;  // the listing's own descriptor is among them
}

long AsLong(rlim_t value) { return static_cast<long>(std::min<rlim_t>(value, std::numeric_limits<long>::max())); }

}  // namespace

OpenFilesRoom MakeRoomForOpenFiles() {
    const rlim_t open = OpenDescriptors();
    const rlim_t wanted = open + NeededFreeDescriptors;
    struct rlimit limits {};
    if (::getrlimit(RLIMIT_NOFILE, &limits) != 0) return {NeededFreeDescriptors, AsLong(wanted)};
    // RLIM_INFINITY is the largest rlim_t, so it compares as no limit at all.
    if (limits.rlim_cur < wanted && limits.rlim_max > limits.rlim_cur) {
        struct rlimit raised = limits;
        raised.rlim_cur = std::min(wanted, limits.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limits = raised;
    }
    return {AsLong(limits.rlim_cur > open ? limits.rlim_cur - open : 0), AsLong(limits.rlim_cur)};
}

}  // namespace game
