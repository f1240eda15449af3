#pragma once
// The system millisecond clock; while the offline audio driver is in use it reads its simulated time.

#include <cstdint>

namespace sonomerge::platform {

uint32_t timeGetTime();

}  // namespace sonomerge::platform
