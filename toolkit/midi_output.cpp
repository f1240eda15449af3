/*
 * Plays MIDI songs by letting SDL's audio thread pull samples from a FluidSynth synthesiser.
 * play() drops the old song, makes sure a device is open and starts a new player; renderInto()
 * then runs on the audio thread and advances the song as it renders. Both threads use the song,
 * the synthesiser and the time of last sound, so the other methods take an AudioLock around them.
 * A device left idle is closed through idleClose_, and the next play() opens it again.
 */
#include "toolkit/midi_output.h"

#include <string>

#include "toolkit/media_player_error.h"
#include "toolkit/music_synth.h"

namespace toolkit {
namespace {

using Clock = platform::IdleClose::Clock;

// Without an open device there is no audio thread to lock out.
class AudioLock {
public:
    // Keeps its own copy of the id, so the unlock goes to the device that was locked. The device
    // must not be closed or replaced while the lock lives.
    explicit AudioLock(SDL_AudioDeviceID device) : device_(device)
    {
        if (device_ != 0)
            SDL_LockAudioDevice(device_);
    }
    ~AudioLock()
    {
        if (device_ != 0)
            SDL_UnlockAudioDevice(device_);
    }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

[[noreturn]] void failWithSdlError(const std::string& what)
{
    throw MediaPlayerError(what + ": " + SDL_GetError());
}

}  // namespace

MidiOutput::MidiOutput(const std::filesystem::path& soundFont)
    : idleClose_(platform::IdleClose::DefaultIdleTime, [this] { return idleSince(); }, [this] { closeDevice(); })
{
    try {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            failWithSdlError("No audio output for music");
        // Set only after SDL has started, so that releaseAll() does not quit a subsystem that was
        // never begun.
        audioStarted_ = true;
        settings_ = newMusicSynthSettings();
        if (!settings_)
            throw MediaPlayerError("Cannot set up the synthesiser");
        synth_ = new_fluid_synth(settings_);
        if (!synth_)
            throw MediaPlayerError("Cannot set up the synthesiser");
        if (fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED)
            throw MediaPlayerError("Cannot load the soundfont " + soundFont.string());
    } catch (...) {
        // The destructor does not run when the constructor throws, so whatever was made so far is
        // released here; releaseAll() skips the members that are still null.
        releaseAll();
        throw;
    }
}

MidiOutput::~MidiOutput()
{
    releaseAll();
}

// Keeps the current device when it is open under the wanted name and still running; otherwise it
// closes that one and opens another. Must be called without an AudioLock held, as it may close the
// locked device.
void MidiOutput::openDevice()
{
    // A device that SDL has stopped was lost (its sound server went away): open it anew.
    if (device_ != 0 && openedName_ == outputName_ && SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED)
        return;
    closeDevice();
    SDL_AudioSpec wanted{};
    wanted.freq = kMusicSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &MidiOutput::renderInto;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // A null name asks SDL for the default output.
    const char* name = outputName_.empty() ? nullptr : outputName_.c_str();
    // SDL converts to the device's own format, so the synthesiser keeps its rate.
    device_ = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    if (device_ == 0)
        failWithSdlError("Cannot open the audio device for music");
    openedName_ = outputName_;
    // SDL opens a device paused; the callbacks start here, before there is a song, and render
    // silence until then.
    SDL_PauseAudioDevice(device_, 0);
    idleClose_.arm();
}

void MidiOutput::closeDevice()
{
    idleClose_.disarm();
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    // Zero marks the device as closed, which turns AudioLock into a no-op.
    device_ = 0;
}

void MidiOutput::releaseAll()
{
    // The device goes first, so the audio thread no longer touches what follows.
    closeDevice();
    // The player uses the synthesiser and the synthesiser its settings, so they are deleted in
    // that order.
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

// Takes no lock itself: the caller either holds the AudioLock or has already closed the device.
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
    {
        // This lock ends before openDevice(), since closing a device waits for its audio thread,
        // which may be waiting for the lock. The second lock comes after it, to hold the device id
        // that is then current.
        AudioLock lock(device_);
        releaseSong();
        fluid_synth_system_reset(synth_);
    }
    openDevice();
    AudioLock lock(device_);
    song_ = new_fluid_player(synth_);
    if (!song_)
        throw MediaPlayerError("Cannot set up the MIDI sequencer");
    if (fluid_player_add_mem(song_, song.constData(), static_cast<size_t>(song.size())) == FLUID_FAILED
        || fluid_player_play(song_) == FLUID_FAILED) {
        releaseSong();
        throw MediaPlayerError("Cannot play the MIDI file");
    }
    // Idle time counts from this start, even if no callback has run yet.
    soundedAt_ = Clock::now();
}

void MidiOutput::stop()
{
    AudioLock lock(device_);
    releaseSong();
    fluid_synth_all_sounds_off(synth_, -1);
}

// Expects the device lock to be held; in renderInto() SDL already holds it around the callback.
bool MidiOutput::songPlaying() const
{
    return song_ && fluid_player_get_status(song_) == FLUID_PLAYER_PLAYING;
}

bool MidiOutput::isPlaying() const
{
    AudioLock lock(device_);
    return songPlaying();
}

std::optional<Clock::time_point> MidiOutput::idleSince() const
{
    AudioLock lock(device_);
    if (songPlaying())
        return std::nullopt;
    return soundedAt_;
}

void MidiOutput::renderInto(void* self, Uint8* stream, int length)
{
    auto* output = static_cast<MidiOutput*>(self);
    if (output->songPlaying())
        output->soundedAt_ = Clock::now();
    // A frame is one 16-bit sample for each of two channels, so 4096 bytes make 1024 frames. Left
    // samples start at index 0 and right ones at 1, both in steps of 2.
    const int frames = length / static_cast<int>(2 * sizeof(int16_t));
    fluid_synth_write_s16(output->synth_, frames, stream, 0, 2, stream, 1, 2);
}

}  // namespace toolkit
