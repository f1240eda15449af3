// A MIDI file loaded the way the media player loads it into its synthesiser: FluidSynth's
// sequencer on the General MIDI soundfont, the song in memory, its time driven by the samples
// rendered, here a few blocks with no audio device. FluidSynth is a system library without
// coverage instrumentation, so this target cannot be guided: it is a crash check of the
// parser and of the events a song plays.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <fluidsynth.h>

#include "music/midi_file_shape.h"
#include "music/sound_font.h"

namespace {

constexpr int RenderBlocks = 16;
constexpr int FramesPerBlock = 1024;

fluid_settings_t* settings = nullptr;
fluid_synth_t* synth = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fluid_set_log_function(FLUID_PANIC, nullptr, nullptr);
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100);
    // The song moves on with the samples rendered, not with the wall clock.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    synth = new_fluid_synth(settings);
    if (!synth) std::abort();
    if (const auto soundFont = toolkit::findGeneralMidiSoundFont(toolkit::kSoundFontFolder))
        fluid_synth_sfload(synth, soundFont->c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The media player hands FluidSynth only files of this outline.
    if (!toolkit::isWholeMidiFile(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    fluid_synth_system_reset(synth);
    fluid_player_t* player = new_fluid_player(synth);
    if (!player) std::abort();
    if (fluid_player_add_mem(player, data, size) == FLUID_OK && fluid_player_play(player) == FLUID_OK) {
        static int16_t frames[2 * FramesPerBlock];
        for (int block = 0; block < RenderBlocks && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; ++block)
            fluid_synth_write_s16(synth, FramesPerBlock, frames, 0, 2, frames, 1, 2);
    }
    fluid_player_stop(player);
    delete_fluid_player(player);
    return 0;
}
