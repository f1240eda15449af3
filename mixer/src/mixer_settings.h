#pragma once
// The settings of a Mixer's session. Each comes from the Mixer's options, else (when the Mixer
// reads it) from SONOMERGE.INI, checked key by key, else from the Mixer's own defaults, which let
// a play be heard at once.

#include "engine_settings.h"
#include "sonomerge/mixer.h"

namespace sonomerge {

inline constexpr int32_t MixerBlockCount = 4;
// Bytes of a block per 11,025 bytes a second: about 46 ms, whatever the format.
inline constexpr int32_t MixerBlockLengthPerUnitRate = 512;

// On the driver given. Raises InvalidArgument, naming the setting and where it came from, for a
// value out of range; "No wave output device #N" or "No wave output device named NAME" for a
// device not there; and what ProbeDevice raises.
EngineSettings MixerSettings(const MixerOptions& options, platform::WaveDriver& driver);

}  // namespace sonomerge
