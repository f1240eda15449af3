#pragma once
// A General MIDI synthesiser on an SDL audio device of its own: plays one Standard MIDI File
// image at a time, once from its start. The device is opened by a play and closed again about
// a second after the music's last notes have faded below hearing.

#include <QByteArray>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "files/qt_idle_close.h"
#include "platform/cut_fade.h"
#include "music/midi_synth.h"

namespace toolkit {

// The frames that the audio device asks the synthesiser for at each call, about 23 ms of music.
int musicBufferFrames();

class MidiOutput {
public:
    // Throws MediaPlayerError when SDL has no audio.
    explicit MidiOutput(std::unique_ptr<MidiSynth> synth);
    ~MidiOutput();
    MidiOutput(const MidiOutput&) = delete;
    MidiOutput& operator=(const MidiOutput&) = delete;

    // The output that the next play opens, by SDL's name of it; empty: the default output.
    void setOutputName(const std::string& name) { outputName_ = name; }

    // Replaces whatever plays by the song, from its start. Throws MediaPlayerError when the
    // audio device cannot be opened; the next play tries again.
    void play(const QByteArray& song);
    // Ends the song and every sounding note.
    void stop();
    bool isPlaying() const;

private:
    static void renderInto(void* self, Uint8* stream, int length);
    void openDevice();
    void closeDevice();
    // Music cut while it sounds (the end of the program) fades out before the device goes.
    void fadeOutWhatSounds();
    void closeIdle();
    std::optional<sonomerge::files::IdleClose::Clock::time_point> idleSince() const;

    std::unique_ptr<MidiSynth> synth_;  // its song swapped only while the audio thread is locked out
    std::string outputName_;
    std::string openedName_;                                      // the output the open device plays on
    SDL_AudioDeviceID device_ = 0;                                // 0 while closed
    sonomerge::files::IdleClose::Clock::time_point soundedAt_{};  // the last render with events ahead or heard
    sonomerge::files::QtIdleClose idleClose_;
    // Both touched only while the audio thread is locked out, or by it.
    bool audibleAtLastRender_ = false;
    sonomerge::platform::CutFade fade_;
};

}  // namespace toolkit
