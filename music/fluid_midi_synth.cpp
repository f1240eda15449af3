// The General MIDI synthesiser on FluidSynth. Its caller keeps the audio thread out while it
// changes the song.

#include "music/fluid_midi_synth.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "music/media_player_error.h"
#include "music/music_synth.h"

namespace toolkit {
namespace {

// A render goes in pieces of this many frames, its time checked after each.
constexpr int kRenderPiece = 256;

class FluidMidiSynth final : public MidiSynth {
public:
    FluidMidiSynth(const char* soundFont, handle_midi_event_func_t eventHandler) : eventHandler_(eventHandler) {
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
        fluid_player_set_playback_callback(song_, eventHandler_, synth_);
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
        const auto start = std::chrono::steady_clock::now();
        for (int done = 0; done < frames;) {
            const int piece = std::min(kRenderPiece, frames - done);
            fluid_synth_write_s16(synth_, piece, samples + 2 * done, 0, 2, samples + 2 * done, 1, 2);
            done += piece;
            // The song's events are sent inside the render: a song that holds it up this long
            // is ended, so that the audio thread, and whoever waits on its lock, go on.
            if (song_ && std::chrono::steady_clock::now() - start > kLongestRender) stop();
        }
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

    handle_midi_event_func_t eventHandler_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* song_ = nullptr;
};

}  // namespace

std::unique_ptr<MidiSynth> newFluidMidiSynth(const char* soundFont, handle_midi_event_func_t eventHandler) {
    return std::make_unique<FluidMidiSynth>(soundFont, eventHandler);
}

}  // namespace toolkit
