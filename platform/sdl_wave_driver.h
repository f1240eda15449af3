#pragma once
// The waveform output driver on SDL2's audio subsystem.

#include "platform/wave_driver.h"

namespace platform {

WaveDriver& sdlWaveDriver();

}  // namespace platform
