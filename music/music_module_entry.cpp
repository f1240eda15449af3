// The music module's one entry: the loader finds it by the name kNewMidiSynthEntry.

#include "music/fluid_midi_synth.h"

extern "C" toolkit::MidiSynth* pomlette_new_midi_synth(const char* soundFont) {
    return toolkit::newFluidMidiSynth(soundFont).release();
}
