#include "toolkit/midi_output.h"

#include <string>

#include "toolkit/media_player_error.h"

namespace toolkit {
namespace {

class AudioLock {
public:
    explicit AudioLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~AudioLock() { SDL_UnlockAudioDevice(device_); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

[[noreturn]] void failWithSdlError(const char* what)
{
    throw MediaPlayerError(std::string(what) + ": " + SDL_GetError());
}

}  // namespace

MidiOutput::MidiOutput(const std::filesystem::path& soundFont)
{
    try {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            failWithSdlError("No audio output for music");
        audioStarted_ = true;

        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        wanted.callback = &MidiOutput::renderInto;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // Opened paused: the synthesiser it renders from does not exist yet.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0)
            failWithSdlError("Cannot open the audio device for music");

        settings_ = new_fluid_settings();
        if (!settings_)
            throw MediaPlayerError("Cannot set up the synthesiser");
        fluid_settings_setnum(settings_, "synth.sample-rate", obtained.freq);
        synth_ = new_fluid_synth(settings_);
        if (!synth_)
            throw MediaPlayerError("Cannot set up the synthesiser");
        if (fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED)
            throw MediaPlayerError("Cannot load the soundfont " + soundFont.string());
        SDL_PauseAudioDevice(device_, 0);
    } catch (...) {
        releaseAll();
        throw;
    }
}

MidiOutput::~MidiOutput()
{
    releaseAll();
}

void MidiOutput::releaseAll()
{
    // The device goes first, so the audio thread no longer touches what follows.
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    device_ = 0;
    releaseSong();
    if (synth_)
        delete_fluid_synth(synth_);
    synth_ = nullptr;
    if (settings_)
        delete_fluid_settings(settings_);
    settings_ = nullptr;
    if (audioStarted_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
}

void MidiOutput::releaseSong()
{
    if (!song_)
        return;
    fluid_player_stop(song_);
    delete_fluid_player(song_);
    song_ = nullptr;
}

void MidiOutput::play(const QByteArray& song)
{
    AudioLock lock(device_);
    releaseSong();
    fluid_synth_system_reset(synth_);
    song_ = new_fluid_player(synth_);
    if (!song_)
        throw MediaPlayerError("Cannot set up the MIDI sequencer");
    if (fluid_player_add_mem(song_, song.constData(), static_cast<size_t>(song.size())) == FLUID_FAILED
        || fluid_player_play(song_) == FLUID_FAILED) {
        releaseSong();
        throw MediaPlayerError("Cannot play the MIDI file");
    }
}

void MidiOutput::stop()
{
    AudioLock lock(device_);
    releaseSong();
    fluid_synth_all_sounds_off(synth_, -1);
}

bool MidiOutput::isPlaying() const
{
    AudioLock lock(device_);
    return song_ && fluid_player_get_status(song_) == FLUID_PLAYER_PLAYING;
}

void MidiOutput::renderInto(void* self, Uint8* stream, int length)
{
    auto* output = static_cast<MidiOutput*>(self);
    const int frames = length / static_cast<int>(2 * sizeof(int16_t));
    fluid_synth_write_s16(output->synth_, frames, stream, 0, 2, stream, 1, 2);
}

}  // namespace toolkit
