#pragma once
// A program's options as the header it was built with laid them out. The options only ever grow
// at their end, and each has the revision of that layout, so a program built against an older
// header hands in the fields of its revision and none after: those are copied one by one, and
// the later ones keep the library's defaults. Nothing past the program's own fields is read.

#include <cstdint>

#include "sonomerge/mixer.h"

namespace sonomerge {

// Raises Errc::InvalidArgument for a revision this library does not know (a later header's).
MixerOptions KnownOptions(const MixerOptions& given, uint32_t revision);
PlayOptions KnownOptions(const PlayOptions& given, uint32_t revision);

}  // namespace sonomerge
