#include "music/midi_output.h"

#include <string>

#include "music/media_player_error.h"

namespace toolkit {
namespace {

using Clock = files::IdleClose::Clock;

// Without an open device there is no audio thread to lock out.
class AudioLock {
public:
    explicit AudioLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    ~AudioLock() {
        if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

[[noreturn]] void failWithSdlError(const std::string& what) { throw MediaPlayerError(what + ": " + SDL_GetError()); }

}  // namespace

MidiOutput::MidiOutput(std::unique_ptr<MidiSynth> synth)
    : synth_(std::move(synth)),
      idleClose_(
          files::IdleClose::DefaultIdleTime, [this] { return idleSince(); }, [this] { closeDevice(); }) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) failWithSdlError("No audio output for music");
}

MidiOutput::~MidiOutput() {
    // The device goes first, so the audio thread no longer touches the synthesiser.
    closeDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MidiOutput::openDevice() {
    // A device that SDL has stopped was lost (its sound server went away): open it anew.
    if (device_ != 0 && openedName_ == outputName_ && SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return;
    closeDevice();
    SDL_AudioSpec wanted{};
    wanted.freq = kMusicSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &MidiOutput::renderInto;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    const char* name = outputName_.empty() ? nullptr : outputName_.c_str();
    // SDL converts to the device's own format, so the synthesiser keeps its rate.
    device_ = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    if (device_ == 0) failWithSdlError("Cannot open the audio device for music");
    openedName_ = outputName_;
    SDL_PauseAudioDevice(device_, 0);
    idleClose_.arm();
}

void MidiOutput::closeDevice() {
    idleClose_.disarm();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void MidiOutput::play(const QByteArray& song) {
    {
        AudioLock lock(device_);
        synth_->stop();
    }
    openDevice();
    AudioLock lock(device_);
    synth_->play(song.constData(), static_cast<std::size_t>(song.size()));
    soundedAt_ = Clock::now();
}

void MidiOutput::stop() {
    AudioLock lock(device_);
    synth_->stop();
}

bool MidiOutput::isPlaying() const {
    AudioLock lock(device_);
    return synth_->isPlaying();
}

std::optional<Clock::time_point> MidiOutput::idleSince() const {
    AudioLock lock(device_);
    if (synth_->isPlaying()) return std::nullopt;
    return soundedAt_;
}

void MidiOutput::renderInto(void* self, Uint8* stream, int length) {
    auto* output = static_cast<MidiOutput*>(self);
    if (output->synth_->isPlaying()) output->soundedAt_ = Clock::now();
    const int frames = length / static_cast<int>(2 * sizeof(int16_t));
    output->synth_->render(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace toolkit
