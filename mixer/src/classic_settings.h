#pragma once
// The settings of a classic session: its config, then SONOMERGE.INI, each value clamped or
// falling back as the classic session has always had it, then the defaults.

#include "engine_settings.h"
#include "sonomerge/types.h"

namespace sonomerge {

// config: null, or one whose size is 10 (another is ignored). Raises "No wave output devices
// available" and the refusals of ProbeDevice.
EngineSettings ClassicSettings(const SessionConfig* config, platform::WaveDriver& driver);

// The block length of the device's WaveBlockLen, else of defaultLength (both held to
// 512..4,096), else 2,048 per 11,025 samples a second.
int32_t ChooseBlockLength(const std::string& deviceName, const platform::WaveFormat& format, int32_t defaultLength);

}  // namespace sonomerge
