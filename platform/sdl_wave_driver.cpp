// SDL2 audio: the device list, and streams fed from SDL's audio thread by a callback. A
// stream's SDL device is opened by the first block written to it, closed once it has played
// nothing for a while, and opened again by the next write; a lost device is opened again the
// same way, its blocks handed back unplayed.

#include "platform/sdl_wave_driver.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/block_queue.h"
#include "platform/cut_fade.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_callback_stream.h"
#include "platform/sdl_output_device.h"
#include "platform/idle_close.h"
#include "platform/sdl_outputs.h"
#include "platform/wave_stream.h"

namespace sonomerge::platform {
namespace {

constexpr uint16_t kDefaultChannels = 2;

class SdlStream final : public WaveOutDevice {
public:
    // outputName empty: SDL's default device.
    SdlStream(HWND callback, std::string outputName, const WaveFormat& format, std::chrono::milliseconds bufferTime);
    ~SdlStream() override { closeDevice(); }

    MMRESULT write(WaveHeader* header) override {
        if (const MMRESULT ready = deviceReady(); ready != MMSYSERR_NOERROR) return ready;
        {
            std::lock_guard lock(mutex_);
            queue_.append(header);
            heldAt_ = IdleClose::Clock::now();
        }
        idleClose_.arm();
        return MMSYSERR_NOERROR;
    }
    void pause() override {
        std::lock_guard lock(mutex_);
        queue_.setPaused(true);
    }
    void restart() override {
        std::lock_guard lock(mutex_);
        queue_.setPaused(false);
    }
    void reset() override {
        std::lock_guard lock(mutex_);
        // A cut mid-sound fades out, unless the blocks written next go on with the stream.
        if (lastFrameAudible()) fade_.start(wanted_.freq);
        returnAll();
        queue_.restartCount();
    }
    uint32_t position() override {
        checkConnected();
        std::lock_guard lock(mutex_);
        return static_cast<uint32_t>(queue_.played());
    }

    // The device went away: nothing will play on it again, so every held block comes back now,
    // marked lost.
    void lose() {
        std::lock_guard lock(mutex_);
        lost_ = true;
        returnAll(/*lost=*/true);
    }

private:
    static void fill(void* self, Uint8* out, int length) {
        static_cast<SdlStream*>(self)->play(out, static_cast<size_t>(length));
    }
    // SDL asks for 16-bit samples: 16-bit blocks are handed over as they are; 8-bit ones go
    // into the buffer's second half and are widened from there.
    void play(uint8_t* out, size_t length) {
        const size_t taken = wide_ ? length : length / 2;
        uint8_t* into = out + (length - taken);
        const size_t channels = wanted_.channels;
        auto* samples = reinterpret_cast<int16_t*>(out);
        const size_t frames = length / sizeof(int16_t) / channels;
        std::lock_guard lock(mutex_);
        if (queue_.empty() && fade_.running()) {
            // What was cut holds its last frame, fading from there.
            for (size_t frame = 0; frame < frames; ++frame)
                std::copy_n(lastFrame_.begin(), channels, samples + frame * channels);
            fade_.apply(samples, frames, int(channels));
            soundedAt_ = IdleClose::Clock::now();
        } else {
            fade_.cancel();
            if (!queue_.empty()) heldAt_ = soundedAt_ = IdleClose::Clock::now();
            queue_.play(into, taken, [this](WaveHeader* header) { announceDone(header); });
            if (!wide_) widenToS16(out, taken);
        }
        if (frames > 0) std::copy_n(samples + (frames - 1) * channels, channels, lastFrame_.begin());
    }
    bool lastFrameAudible() const {
        return std::any_of(lastFrame_.begin(), lastFrame_.begin() + wanted_.channels,
                           [](int16_t sample) { return sample != 0; });
    }
    void returnAll(bool lost = false) {
        heldAt_ = IdleClose::Clock::now();
        queue_.returnAll([this, lost](WaveHeader* header) { announceDone(header, lost); });
    }
    // In case the removal event was missed: a stopped device has been disconnected.
    void checkConnected() {
        if (id_ != 0 && !lost_ && SONOMERGE_SDL(SDL_GetAudioDeviceStatus)(id_) == SDL_AUDIO_STOPPED) lose();
    }
    // Opens the device when it was closed for idleness or lost: MMSYSERR_ALLOCATED when another
    // stream holds it, MMSYSERR_NODRIVER when it cannot be had otherwise.
    MMRESULT deviceReady() {
        checkConnected();
        if (lost_) closeDevice();
        return id_ != 0 ? MMSYSERR_NOERROR : openDevice();
    }
    std::optional<IdleClose::Clock::time_point> idleSince() {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) return std::nullopt;
        return heldAt_;
    }
    MMRESULT openDevice();
    void closeDevice();

    const std::string outputName_;
    const bool wide_;  // the blocks hold 16-bit samples
    SDL_AudioSpec wanted_{};
    SDL_AudioDeviceID id_ = 0;  // 0 while closed; changed only on the stream's own thread
    std::mutex mutex_;          // the queue, between the stream's thread and SDL's audio thread
    // The mixer touches a written block again only once it has come back done (a rewind
    // resets the device first), so the callback reads the mixer's own buffers.
    BlockQueue queue_;
    IdleClose::Clock::time_point heldAt_{};     // when the queue last held a block
    IdleClose::Clock::time_point soundedAt_{};  // when a block's bytes last went to SDL
    IdleClose::Clock::duration drainTime_{};    // how long SDL and the server hold them
    std::array<int16_t, 8> lastFrame_{};        // the last frame handed to SDL
    CutFade fade_;
    std::atomic<bool> lost_{false};  // set on SDL's thread when it reports the removal
    IdleClose idleClose_;
};

// Open streams by SDL device id, for the removal event that SDL sends from its own thread.
std::mutex streamsMutex;
std::map<SDL_AudioDeviceID, SdlStream*> streamsById;

int onSdlEvent(void*, SDL_Event* event) {
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0) {
        std::lock_guard lock(streamsMutex);
        if (const auto found = streamsById.find(event->adevice.which); found != streamsById.end())
            found->second->lose();
    }
    return 1;
}

SdlStream::SdlStream(HWND callback, std::string outputName, const WaveFormat& format,
                     std::chrono::milliseconds bufferTime)
    : WaveOutDevice(callback), outputName_(std::move(outputName)), wide_(format.bitsPerSample == 16),
      queue_(BlockQueue::Holding::BorrowsBuffers, SilenceByteOf(format)),
      idleClose_(
          IdleClose::DefaultIdleTime, [this] { return idleSince(); }, [this] { closeDevice(); }) {
    wanted_.freq = static_cast<int>(format.samplesPerSec);
    wanted_.format = AUDIO_S16SYS;
    wanted_.channels = static_cast<Uint8>(format.channels);
    wanted_.samples = sdlBufferFrames(wanted_.freq, bufferTime);
    // SDL's buffer, and as much again at the sound server, with a margin for scheduling.
    drainTime_ = heldAfterHandOver(wanted_.samples, wanted_.freq);
    wanted_.callback = &SdlStream::fill;
    wanted_.userdata = this;
}

MMRESULT SdlStream::openDevice() {
    SDL_AudioSpec obtained{};
    if (const MMRESULT result = openSdlOutput(outputName_, wanted_, obtained, id_); result != MMSYSERR_NOERROR)
        return result;
    lost_ = false;
    {
        std::lock_guard lock(streamsMutex);
        streamsById[id_] = this;
    }
    SONOMERGE_SDL(SDL_PauseAudioDevice)(id_, 0);
    idleClose_.arm();
    return MMSYSERR_NOERROR;
}

void SdlStream::closeDevice() {
    idleClose_.disarm();
    if (id_ == 0) return;
    {
        std::lock_guard lock(streamsMutex);
        streamsById.erase(id_);
    }
    // Closing drops what SDL and the server still hold: let the last bytes played be heard, and
    // the fade of a cut, which SDL's next buffers take.
    if (!lost_ && SONOMERGE_SDL(SDL_GetAudioDeviceStatus)(id_) == SDL_AUDIO_PLAYING) {
        const auto fadeDeadline = IdleClose::Clock::now() + 4 * drainTime_;
        while (IdleClose::Clock::now() < fadeDeadline) {
            {
                std::lock_guard lock(mutex_);
                if (!fade_.running()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    IdleClose::Clock::time_point heard;
    {
        std::lock_guard lock(mutex_);
        heard = soundedAt_ + drainTime_;
    }
    if (!lost_) std::this_thread::sleep_until(heard);
    // Not under the stream's lock: closing waits for SDL's audio thread, which takes it.
    SONOMERGE_SDL(SDL_CloseAudioDevice)(id_);
    id_ = 0;
}

class SdlWaveDriver final : public WaveDriver {
public:
    uint32_t deviceCount() override {
        if (!ready()) return 0;
        const auto count = static_cast<uint32_t>(listSdlOutputs().size());
        if (count == 0) startAgainLater();
        return count;
    }

    WaveOutCaps capabilities(int deviceId) override {
        const SdlOutput output = outputOf(deviceId);
        WaveOutCaps caps;
        setProductName(caps, output.name.c_str());
        // Unknown counts are reported as stereo; more than two speakers still take stereo.
        caps.channels = output.channels == 0 || output.channels > 2 ? kDefaultChannels : output.channels;
        return caps;
    }

    // Output 0 stands for the default output and opens SDL's default device, which is the
    // server's default as it is when the stream opens. Listed before the server has chosen one (a
    // desktop's session manager may still be starting), output 0 is merely SDL's first output: its
    // name, fixed then, would keep every stream on it after the server's choice had fallen elsewhere.
    std::string outputName(int deviceId) override {
        if (deviceId == WAVE_MAPPER || deviceId == 0) return {};
        const SdlOutput output = outputOf(deviceId);
        return output.isDefault ? std::string() : output.name;
    }

    MMRESULT open(int deviceId, const WaveFormat& format, HWND callback, std::chrono::milliseconds bufferTime,
                  std::unique_ptr<WaveOutDevice>& stream) override {
        // The SDL device waits for the first block: a stream that holds nothing costs the
        // sound server nothing.
        stream = std::make_unique<SdlStream>(callback, outputName(deviceId), format, bufferTime);
        return MMSYSERR_NOERROR;
    }

    MMRESULT openPull(int deviceId, const WaveFormat& format, PullSource& source, std::chrono::milliseconds bufferTime,
                      std::unique_ptr<PullStream>& stream) override {
        if (!ready()) return MMSYSERR_NODRIVER;
        return openSdlCallbackStream(outputName(deviceId), format, source, bufferTime, stream);
    }

private:
    // The wave mapper is the first output: the default one when SDL can name it.
    static SdlOutput outputOf(int deviceId) {
        const std::vector<SdlOutput> outputs = listSdlOutputs();
        const size_t index = deviceId == WAVE_MAPPER ? 0 : static_cast<size_t>(deviceId);
        return index < outputs.size() ? outputs[index] : SdlOutput{};
    }

    bool ready() {
        std::lock_guard lock(initMutex_);
        if (!initialised_ && initSdlAudio()) {
            SONOMERGE_SDL(SDL_AddEventWatch)(&onSdlEvent, nullptr);
            initialised_ = true;
        }
        return initialised_;
    }

    // No output at all: SDL chooses its backend anew at the next look, so that a sound server
    // that comes up later is found. Not while a stream plays on one of SDL's devices.
    void startAgainLater() {
        {
            std::lock_guard lock(streamsMutex);
            if (!streamsById.empty()) return;
        }
        std::lock_guard lock(initMutex_);
        if (!initialised_) return;
        SONOMERGE_SDL(SDL_DelEventWatch)(&onSdlEvent, nullptr);
        SONOMERGE_SDL(SDL_QuitSubSystem)(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
        initialised_ = false;
    }

    std::mutex initMutex_;
    bool initialised_ = false;
};

}  // namespace

WaveDriver& sdlWaveDriver() {
    static SdlWaveDriver driver;
    return driver;
}

}  // namespace sonomerge::platform
