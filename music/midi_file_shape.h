#pragma once
// The outline of a Standard MIDI File, checked before a song goes to the synthesiser: FluidSynth's
// parser can loop for ever on a header whose tracks are not there.

#include <string_view>

namespace toolkit {

// A header chunk "MThd" of six bytes with a known format, at least one track and a time
// division, followed by whole chunks that hold at least as many "MTrk" chunks as it names.
bool isWholeMidiFile(std::string_view bytes);

}  // namespace toolkit
