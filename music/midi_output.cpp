#include "music/midi_output.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "music/media_player_error.h"
#include "platform/cut_fade.h"
#include "platform/sdl_audio.h"

namespace toolkit {
namespace {

using Clock = sonomerge::files::IdleClose::Clock;

// A rendered sample above this is heard: -60 dBFS.
constexpr int kAudibleSample = 32;
// The music's own device buffer: the sounds' streams keep theirs.
constexpr std::chrono::milliseconds kMusicBufferTime = sonomerge::platform::kDefaultSdlBufferTime;

bool audible(const int16_t* samples, int count) {
    return std::any_of(samples, samples + count, [](int16_t sample) { return std::abs(sample) > kAudibleSample; });
}

// Without an open device there is no audio thread to lock out.
class AudioLock {
public:
    explicit AudioLock(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) SONOMERGE_SDL(SDL_LockAudioDevice)(device_);
    }
    ~AudioLock() {
        if (device_ != 0) SONOMERGE_SDL(SDL_UnlockAudioDevice)(device_);
    }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

[[noreturn]] void failWithSdlError(const std::string& what) {
    throw MediaPlayerError(what + ": " + sonomerge::platform::sdlError());
}

}  // namespace

int musicBufferFrames() { return sonomerge::platform::sdlBufferFrames(kMusicSampleRate, kMusicBufferTime); }

MidiOutput::MidiOutput(std::unique_ptr<MidiSynth> synth)
    : synth_(std::move(synth)),
      idleClose_(
          sonomerge::files::IdleClose::DefaultIdleTime, [this] { return idleSince(); }, [this] { closeIdle(); }) {
    if (!sonomerge::platform::initSdlAudio()) failWithSdlError("No audio output for music");
}

MidiOutput::~MidiOutput() {
    // The device goes first, so the audio thread no longer touches the synthesiser.
    closeDevice();
    SONOMERGE_SDL(SDL_QuitSubSystem)(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
}

void MidiOutput::openDevice() {
    // A device that SDL has stopped was lost (its sound server went away): open it anew.
    if (device_ != 0 && openedName_ == outputName_ &&
        SONOMERGE_SDL(SDL_GetAudioDeviceStatus)(device_) != SDL_AUDIO_STOPPED)
        return;
    closeDevice();
    SDL_AudioSpec wanted{};
    wanted.freq = kMusicSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(musicBufferFrames());
    wanted.callback = &MidiOutput::renderInto;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    const char* name = outputName_.empty() ? nullptr : outputName_.c_str();
    // SDL converts to the device's own format, so the synthesiser keeps its rate.
    device_ = SONOMERGE_SDL(SDL_OpenAudioDevice)(name, 0, &wanted, &obtained, 0);
    if (device_ == 0) failWithSdlError("Cannot open the audio device for music");
    openedName_ = outputName_;
    SONOMERGE_SDL(SDL_PauseAudioDevice)(device_, 0);
    idleClose_.arm();
}

void MidiOutput::closeDevice() {
    idleClose_.disarm();
    if (device_ == 0) return;
    fadeOutWhatSounds();
    SONOMERGE_SDL(SDL_CloseAudioDevice)(device_);
    device_ = 0;
}

void MidiOutput::fadeOutWhatSounds() {
    if (SONOMERGE_SDL(SDL_GetAudioDeviceStatus)(device_) != SDL_AUDIO_PLAYING) return;
    {
        AudioLock lock(device_);
        if (!audibleAtLastRender_) return;
        fade_.start(kMusicSampleRate);
    }
    const auto held = sonomerge::platform::heldAfterHandOver(musicBufferFrames(), kMusicSampleRate);
    // SDL's next buffers take the fade; then SDL and the server hold it for a while.
    const auto deadline = Clock::now() + 4 * held;
    while (Clock::now() < deadline) {
        {
            AudioLock lock(device_);
            if (!fade_.running()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(held);
    AudioLock lock(device_);
    fade_.cancel();
}

void MidiOutput::closeIdle() {
    closeDevice();
    // What the synthesiser still holds is below hearing: it ends with the device.
    synth_->stop();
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

// Idle once no event is ahead and the notes' tails have faded below hearing: a tail far below
// the 16-bit step would otherwise hold the stream for seconds.
std::optional<Clock::time_point> MidiOutput::idleSince() const {
    AudioLock lock(device_);
    if (synth_->hasEventsAhead()) return std::nullopt;
    return soundedAt_;
}

void MidiOutput::renderInto(void* self, Uint8* stream, int length) {
    auto* output = static_cast<MidiOutput*>(self);
    const int frames = length / static_cast<int>(2 * sizeof(int16_t));
    auto* samples = reinterpret_cast<int16_t*>(stream);
    output->synth_->render(samples, frames);
    output->fade_.apply(samples, static_cast<size_t>(frames), 2);
    output->audibleAtLastRender_ = audible(samples, 2 * frames);
    if (output->synth_->hasEventsAhead() || output->audibleAtLastRender_) output->soundedAt_ = Clock::now();
}

}  // namespace toolkit
