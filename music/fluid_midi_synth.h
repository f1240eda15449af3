#pragma once
// The music's General MIDI synthesiser on FluidSynth, made as the music module makes it for the
// game: the settings of music_synth.h, the soundfont loaded, each song on a sequencer of its own.

#include <fluidsynth.h>

#include <memory>

#include "music/midi_synth.h"

namespace toolkit {

// Every event that a song's sequencer delivers goes through the handler, on the sequencer's own
// thread, with the synthesiser as its data; FluidSynth's own handler plays it. Throws
// MediaPlayerError when the synthesiser or the soundfont cannot be had.
std::unique_ptr<MidiSynth> newFluidMidiSynth(const char* soundFont,
                                             handle_midi_event_func_t eventHandler = fluid_synth_handle_midi_event);

}  // namespace toolkit
