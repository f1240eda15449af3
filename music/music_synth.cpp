/*
 * Builds the FluidSynth settings with the music's rate, gain and timing source; the caller owns
 * the result and frees it with delete_fluid_settings.
 */
#include "music/music_synth.h"

namespace toolkit {

fluid_settings_t* newMusicSynthSettings() {
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", kMusicSampleRate);
    fluid_settings_setnum(settings, "synth.gain", kMusicGain);
    fluid_settings_setstr(settings, "player.timing-source", kMusicTimingSource);
    return settings;
}

}  // namespace toolkit
