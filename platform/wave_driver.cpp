/*
 * Holds the installed driver as an atomic pointer it does not own; while that is null, callers get
 * the SDL driver.
 */
#include "platform/wave_driver.h"

#include <atomic>

#include "platform/sdl_wave_driver.h"

namespace sonomerge::platform {
namespace {
std::atomic<WaveDriver*> installedDriver{nullptr};
}

WaveDriver& activeWaveDriver() {
    WaveDriver* driver = installedDriver.load();
    return driver != nullptr ? *driver : sdlWaveDriver();
}

void setActiveWaveDriver(WaveDriver* driver) { installedDriver.store(driver); }

}  // namespace sonomerge::platform
