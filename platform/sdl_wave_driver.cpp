// SDL2 audio: the device list, and streams fed from SDL's audio thread by a callback.

#include "platform/sdl_wave_driver.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/block_queue.h"
#include "platform/wave_stream.h"

namespace platform {
namespace {

constexpr uint16_t kDefaultChannels = 2;
constexpr const char* kDefaultDeviceName = "System audio output device";
constexpr uint32_t kBaseRate = 11025;
constexpr uint32_t kBaseBufferFrames = 256;

// Held for the whole callback by SDL and taken by every call that touches the queue.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID id) : id_(id) { SDL_LockAudioDevice(id_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(id_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID id_;
};

class SdlStream final : public WaveOutDevice {
public:
    explicit SdlStream(HWND callback) : WaveOutDevice(callback) {}
    ~SdlStream() override;

    MMRESULT start(const char* deviceName, const WaveFormat& format);

    MMRESULT write(WaveHeader* header) override
    {
        checkConnected();
        DeviceLock lock(id_);
        if (lost_)
            return MMSYSERR_NODRIVER;
        queue_.append(header);
        return MMSYSERR_NOERROR;
    }
    void pause() override
    {
        DeviceLock lock(id_);
        queue_.setPaused(true);
    }
    void restart() override
    {
        DeviceLock lock(id_);
        queue_.setPaused(false);
    }
    void reset() override
    {
        DeviceLock lock(id_);
        returnAll();
        queue_.restartCount();
    }
    uint32_t position() override
    {
        checkConnected();
        DeviceLock lock(id_);
        return static_cast<uint32_t>(queue_.played());
    }

    // The device went away: nothing will play again, so every held block comes back now.
    void lose()
    {
        DeviceLock lock(id_);
        lost_ = true;
        returnAll();
    }

private:
    static void fill(void* self, Uint8* out, int length)
    {
        static_cast<SdlStream*>(self)->play(out, static_cast<size_t>(length));
    }
    void play(uint8_t* out, size_t length)
    {
        queue_.play(out, length, [this](WaveHeader* header) { announceDone(header); });
    }
    void returnAll()
    {
        queue_.returnAll([this](WaveHeader* header) { announceDone(header); });
    }
    // In case the removal event was missed: a stopped device has been disconnected.
    void checkConnected()
    {
        if (!lost_ && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED)
            lose();
    }

    SDL_AudioDeviceID id_ = 0;
    // The mixer touches a written block again only once it has come back done (a rewind
    // resets the device first), so the callback reads the mixer's own buffers.
    BlockQueue queue_{BlockQueue::Holding::BorrowsBuffers};
    std::atomic<bool> lost_{false};  // set on the audio thread when SDL reports removal
};

// Open streams by SDL device id, for the removal event that SDL sends from its own thread.
std::mutex streamsMutex;
std::map<SDL_AudioDeviceID, SdlStream*> streamsById;

int onSdlEvent(void*, SDL_Event* event)
{
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0) {
        std::lock_guard lock(streamsMutex);
        if (const auto found = streamsById.find(event->adevice.which); found != streamsById.end())
            found->second->lose();
    }
    return 1;
}

MMRESULT SdlStream::start(const char* deviceName, const WaveFormat& format)
{
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.samplesPerSec);
    wanted.format = AUDIO_U8;
    wanted.channels = static_cast<Uint8>(format.channels);
    // Small buffers keep the latency near that of the mixer's own blocks.
    const uint32_t frames = kBaseBufferFrames * format.samplesPerSec / kBaseRate;
    wanted.samples = static_cast<Uint16>(frames > 0 ? frames : 1);
    wanted.callback = &SdlStream::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    id_ = SDL_OpenAudioDevice(deviceName, 0, &wanted, &obtained, 0);
    if (id_ == 0) {
        std::fprintf(stderr, "audio: cannot open %s: %s\n", deviceName ? deviceName : "the default device",
                     SDL_GetError());
        return MMSYSERR_ERROR;
    }
    {
        std::lock_guard lock(streamsMutex);
        streamsById[id_] = this;
    }
    SDL_PauseAudioDevice(id_, 0);
    return MMSYSERR_NOERROR;
}

SdlStream::~SdlStream()
{
    if (id_ == 0)
        return;
    {
        std::lock_guard lock(streamsMutex);
        streamsById.erase(id_);
    }
    SDL_CloseAudioDevice(id_);
}

class SdlWaveDriver final : public WaveDriver {
public:
    uint32_t deviceCount() override
    {
        if (!ready())
            return 0;
        const int count = SDL_GetNumAudioDevices(0);
        // A negative count means SDL cannot list devices, but its default one may still open.
        return count < 0 ? 1 : static_cast<uint32_t>(count);
    }

    WaveOutCaps capabilities(int deviceId) override
    {
        WaveOutCaps caps;
        caps.channels = kDefaultChannels;
        SDL_AudioSpec spec{};
        if (deviceId == WAVE_MAPPER) {
            char* name = nullptr;
            if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0) {
                setProductName(caps, name);
                SDL_free(name);
                caps.channels = channelsOf(spec);
                return caps;
            }
            deviceId = 0;
        }
        const char* name = SDL_GetAudioDeviceName(deviceId, 0);
        setProductName(caps, name != nullptr ? name : kDefaultDeviceName);
        if (SDL_GetAudioDeviceSpec(deviceId, 0, &spec) == 0)
            caps.channels = channelsOf(spec);
        return caps;
    }

    MMRESULT open(int deviceId, const WaveFormat& format, HWND callback,
                  std::unique_ptr<WaveOutDevice>& stream) override
    {
        const char* name = deviceId == WAVE_MAPPER ? nullptr : SDL_GetAudioDeviceName(deviceId, 0);
        auto opened = std::make_unique<SdlStream>(callback);
        if (const MMRESULT result = opened->start(name, format); result != MMSYSERR_NOERROR)
            return result;
        stream = std::move(opened);
        return MMSYSERR_NOERROR;
    }

private:
    static uint16_t channelsOf(const SDL_AudioSpec& spec)
    {
        // Unknown counts are reported as stereo; more than two speakers still take stereo.
        if (spec.channels == 0 || spec.channels > 2)
            return kDefaultChannels;
        return spec.channels;
    }

    bool ready()
    {
        std::lock_guard lock(initMutex_);
        if (!initialised_ && SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0) {
            SDL_AddEventWatch(&onSdlEvent, nullptr);
            initialised_ = true;
        }
        return initialised_;
    }

    std::mutex initMutex_;
    bool initialised_ = false;
};

}  // namespace

WaveDriver& sdlWaveDriver()
{
    static SdlWaveDriver driver;
    return driver;
}

}  // namespace platform
