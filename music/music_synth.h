#pragma once
// The synthesiser settings of the music: every choice that shapes how loud and how fine the
// tunes sound is here and nowhere else.

#include <fluidsynth.h>

#include "music/midi_synth.h"

namespace toolkit {

// FluidSynth's default of 0.2 leaves General MIDI tunes some 20 dB below the game's sound
// effects; this brings them to the effects' level with their peaks still below full scale.
constexpr double kMusicGain = 1.9;

// A song keeps time by the samples rendered (FluidSynth's default): its sequencer runs inside each
// render, so the music keeps step with what the device plays, however late or early it asks.
inline constexpr char kMusicTimingSource[] = "sample";

// New FluidSynth settings for the music synthesiser; null when FluidSynth cannot make them.
fluid_settings_t* newMusicSynthSettings();

}  // namespace toolkit
