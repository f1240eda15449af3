#pragma once
// The sessions the wave fuzzers load into, on the offline device and away from the developer's
// own SONOMERGE.INI: a choice byte picks the output format and who loads, the classic entries
// (their own WAV reader) or a Mixer (its sound file reader), so that every path is reached.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// Points the configuration folder at a fresh empty folder, which it returns, and installs
// the offline device.
std::string PrepareFuzzSession();

// Loads the source (SonomergeOpenWave's source and flags) into the session of the choice, made
// anew only when the choice changes: choice % 6 picks mono or stereo at one of three rates,
// choice / 6 % 5 the classic entries or a Mixer of 8 or 16 bits resampling exactly or by whole
// factors; choice 6 and above is a Mixer's. A wave that loads has every converted byte read (a wrong length shows as an
// overflow) and is freed. Mixer failures are the expected outcome of most inputs.
void LoadAndFree(uint8_t choice, const void* source, uint32_t flags);
// The same for an image in memory, copied into a block of its own so that a read past its end
// is caught.
void LoadImageAndFree(uint8_t choice, const uint8_t* image, size_t size);

}  // namespace fuzzing
