#pragma once
// A General MIDI synthesiser on its own SDL audio device: plays one Standard MIDI File
// image at a time, once from its start. Everything it needs is taken at construction.

#include <QByteArray>
#include <filesystem>

#include <SDL.h>
#include <fluidsynth.h>

namespace toolkit {

class MidiOutput {
public:
    // Throws MediaPlayerError when the soundfont or the audio device cannot be had.
    explicit MidiOutput(const std::filesystem::path& soundFont);
    ~MidiOutput();
    MidiOutput(const MidiOutput&) = delete;
    MidiOutput& operator=(const MidiOutput&) = delete;

    // Replaces whatever plays by the song, from its start.
    void play(const QByteArray& song);
    // Ends the song and every sounding note.
    void stop();
    bool isPlaying() const;

private:
    static void renderInto(void* self, Uint8* stream, int length);
    void releaseSong();
    void releaseAll();

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* song_ = nullptr;  // swapped only while the audio thread is locked out
    SDL_AudioDeviceID device_ = 0;
    bool audioStarted_ = false;
};

}  // namespace toolkit
