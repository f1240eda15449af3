#pragma once
// The settings of a Mixer's session, which mixes in the device's callback (or in render()). Each
// comes from the Mixer's options, else (when the Mixer reads it) from SONOMERGE.INI, checked key
// by key, else from the Mixer's own defaults. The INI's block keys are the classic session's.

#include "engine_settings.h"
#include "sonomerge/mixer.h"

namespace sonomerge {

// On the driver given. Raises InvalidArgument, naming the setting and where it came from, for a
// value out of range; "No wave output device #N" or "No wave output device named NAME" for a
// device not there; and what ProbeDevice raises.
EngineSettings MixerSettings(const MixerOptions& options, platform::WaveDriver& driver);

}  // namespace sonomerge
