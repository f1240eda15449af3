/*
 * Gives the time in milliseconds from the installed source, or from the monotonic clock when there
 * is none.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>

#include "platform/clock_source.h"

namespace sonomerge::platform {
namespace {
std::atomic<ClockSource> clockSource{nullptr};
}

void setClockSource(ClockSource source) { clockSource.store(source); }

uint32_t timeGetTime() {
    // Loaded once into a local, so a source cleared by another thread after the test cannot turn
    // the call into one through null.
    if (const ClockSource source = clockSource.load()) return source();
    return systemMilliseconds();
}

uint32_t systemMilliseconds() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps after 49.7 days, as the classic clock does.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

}  // namespace sonomerge::platform
