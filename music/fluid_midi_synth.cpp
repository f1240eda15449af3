// The music module: the General MIDI synthesiser on FluidSynth, behind the module's one entry.
// Its caller keeps the audio thread out while it changes the song.

#include <fluidsynth.h>

#include <string>

#include "music/media_player_error.h"
#include "music/midi_synth.h"
#include "music/music_synth.h"

namespace toolkit {
namespace {

class FluidMidiSynth final : public MidiSynth {
public:
    explicit FluidMidiSynth(const char* soundFont) {
        try {
            settings_ = newMusicSynthSettings();
            if (!settings_) throw MediaPlayerError("Cannot set up the synthesiser");
            synth_ = new_fluid_synth(settings_);
            if (!synth_) throw MediaPlayerError("Cannot set up the synthesiser");
            if (fluid_synth_sfload(synth_, soundFont, 1) == FLUID_FAILED)
                throw MediaPlayerError(std::string("Cannot load the soundfont ") + soundFont);
        } catch (...) {
            releaseAll();
            throw;
        }
    }
    ~FluidMidiSynth() override { releaseAll(); }
    FluidMidiSynth(const FluidMidiSynth&) = delete;
    FluidMidiSynth& operator=(const FluidMidiSynth&) = delete;

    void play(const char* song, std::size_t size) override {
        releaseSong();
        fluid_synth_system_reset(synth_);
        song_ = new_fluid_player(synth_);
        if (!song_) throw MediaPlayerError("Cannot set up the MIDI sequencer");
        if (fluid_player_add_mem(song_, song, size) == FLUID_FAILED || fluid_player_play(song_) == FLUID_FAILED) {
            releaseSong();
            throw MediaPlayerError("Cannot play the MIDI file");
        }
    }

    void stop() override {
        releaseSong();
        fluid_synth_all_sounds_off(synth_, -1);
    }

    bool isPlaying() const override { return song_ && fluid_player_get_status(song_) == FLUID_PLAYER_PLAYING; }

    bool hasEventsAhead() const override {
        return isPlaying() && fluid_player_get_current_tick(song_) < fluid_player_get_total_ticks(song_);
    }

    void render(std::int16_t* samples, int frames) override {
        fluid_synth_write_s16(synth_, frames, samples, 0, 2, samples, 1, 2);
    }

private:
    void releaseSong() {
        if (!song_) return;
        fluid_player_stop(song_);
        delete_fluid_player(song_);
        song_ = nullptr;
    }

    void releaseAll() {
        releaseSong();
        if (synth_) delete_fluid_synth(synth_);
        synth_ = nullptr;
        if (settings_) delete_fluid_settings(settings_);
        settings_ = nullptr;
    }

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* song_ = nullptr;
};

}  // namespace
}  // namespace toolkit

// The one symbol the module exports; the loader finds it by the name kNewMidiSynthEntry.
extern "C" toolkit::MidiSynth* pomlette_new_midi_synth(const char* soundFont) {
    return new toolkit::FluidMidiSynth(soundFont);
}
