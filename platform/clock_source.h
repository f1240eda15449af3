#pragma once
// Lets a driver on simulated time stand in for the system's millisecond clock.

#include <cstdint>

namespace sonomerge::platform {

using ClockSource = uint32_t (*)();
void setClockSource(ClockSource source);  // null: the system's monotonic clock
uint32_t systemMilliseconds();

}  // namespace sonomerge::platform
