#pragma once
// A General MIDI synthesiser that plays one Standard MIDI File image at a time and renders it on
// demand. It is made by the music module (music_module.h), which holds the synthesiser library,
// so that nothing of that library loads before the first song.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace toolkit {

// Rendered at this rate; the audio device converts when its own rate differs.
constexpr int kMusicSampleRate = 44100;
// A render that takes longer ends the song: some 40 times the device's buffer, far past the
// point where the sound has broken up, and far above what any song costs on a slow machine.
inline constexpr std::chrono::seconds kLongestRender{1};

class MidiSynth {
public:
    virtual ~MidiSynth() = default;

    // Ends whatever plays and starts the song from its start with every channel reset. Throws
    // MediaPlayerError when the song cannot be played.
    virtual void play(const char* song, std::size_t size) = 0;
    // Ends the song and every sounding note.
    virtual void stop() = 0;
    // True until the song has ended and its last notes have died away, however quietly.
    virtual bool isPlaying() const = 0;
    // True while the song still has events ahead of it; after them only the notes' tails sound.
    virtual bool hasEventsAhead() const = 0;
    // Interleaved stereo, native-endian 16-bit samples; silence once the song has ended. A song
    // whose events hold one render up past kLongestRender ends there, as stop() ends it.
    virtual void render(std::int16_t* samples, int frames) = 0;
};

// The module's one entry: a synthesiser with the soundfont loaded. Throws MediaPlayerError when
// the synthesiser or the soundfont cannot be had.
using NewMidiSynth = MidiSynth* (*)(const char* soundFont);
inline constexpr char kNewMidiSynthEntry[] = "pomlette_new_midi_synth";

}  // namespace toolkit
