#pragma once
// The session the wave fuzzers load into, on the offline device and away from the developer's
// own SONOMERGE.INI: a choice byte picks its output format, so every conversion path is reached.

#include <cstdint>
#include <string>

#include "sonomerge/sonomerge.h"

namespace fuzzing {

// Points the configuration folder at a fresh empty folder, which it returns, and installs
// the offline device.
std::string PrepareFuzzSession();

// The session for the choice (six output formats), created anew only when the choice changes.
sonomerge::hMixSession SessionFor(uint8_t choice);

// SonomergeOpenWave of the source; a wave that loads has every converted byte read (a wrong
// length shows as an overflow) and is freed. Mixer failures are the expected outcome of most inputs.
void LoadAndFree(sonomerge::hMixSession session, const void* source, uint32_t flags);

}  // namespace fuzzing
