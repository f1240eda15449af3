#pragma once
// The waveform output driver on SDL2's audio subsystem.

#include "platform/wave_driver.h"

namespace sonomerge::platform {

WaveDriver& sdlWaveDriver();

}  // namespace sonomerge::platform
