#pragma once
// The session the wave fuzzers load into, on the offline device and away from the developer's
// own SONOMERGE.INI: a choice byte picks its output format and its loading rules (the classic
// entries' or a Mixer's, exact or by whole factors), so every conversion path is reached.

#include <cstdint>
#include <string>

#include "sonomerge/sonomerge.h"

namespace fuzzing {

// Points the configuration folder at a fresh empty folder, which it returns, and installs
// the offline device.
std::string PrepareFuzzSession();

// The session for the choice: one of six output formats (choice % 6), created anew only when
// that changes, loading by one of three rules (choice / 6 % 3: classic, a Mixer's exact ratio,
// a Mixer's whole factors).
sonomerge::hMixSession SessionFor(uint8_t choice);

// SonomergeOpenWave of the source; a wave that loads has every converted byte read (a wrong
// length shows as an overflow) and is freed. Mixer failures are the expected outcome of most inputs.
void LoadAndFree(sonomerge::hMixSession session, const void* source, uint32_t flags);

}  // namespace fuzzing
