// An SDL device that pulls its buffers from a source on SDL's audio thread.

#include "platform/sdl_callback_stream.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "platform/sdl_audio.h"
#include "platform/sdl_output_device.h"

namespace sonomerge::platform {
namespace {

class SdlCallbackStream final : public PullStream {
public:
    SdlCallbackStream(PullSource& source, bool wide) : source_(source), wide_(wide) {}
    // SDL_CloseAudioDevice waits for a callback under way: the source is not called after it.
    ~SdlCallbackStream() override {
        if (id_ == 0) return;
        SONOMERGE_SDL(SDL_DelEventWatch)(&SdlCallbackStream::onEvent, this);
        SONOMERGE_SDL(SDL_CloseAudioDevice)(id_);
    }

    MMRESULT open(const std::string& outputName, const WaveFormat& format, std::chrono::milliseconds bufferTime) {
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(format.samplesPerSec);
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(format.channels);
        wanted.samples = sdlBufferFrames(wanted.freq, bufferTime);
        wanted.callback = &SdlCallbackStream::fill;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        if (const MMRESULT result = openSdlOutput(outputName, wanted, obtained, id_); result != MMSYSERR_NOERROR)
            return result;
        frames_ = obtained.samples;
        SONOMERGE_SDL(SDL_AddEventWatch)(&SdlCallbackStream::onEvent, this);
        SONOMERGE_SDL(SDL_PauseAudioDevice)(id_, 0);
        return MMSYSERR_NOERROR;
    }

    uint32_t bufferFrames() const override { return frames_; }

private:
    static void fill(void* self, Uint8* out, int length) {
        static_cast<SdlCallbackStream*>(self)->play(out, static_cast<size_t>(length));
    }
    // SDL takes 16-bit samples: 8-bit ones are pulled into the buffer's second half and widened.
    void play(uint8_t* out, size_t length) {
        if (lost_.load(std::memory_order_relaxed)) return void(std::memset(out, 0, length));
        if (wide_) return source_.pull(out, length);
        const size_t count = length / 2;
        source_.pull(out + count, count);
        widenToS16(out, count);
    }

    // The device went away (SDL reports it from its own threads): the source hears of it once.
    static int onEvent(void* self, SDL_Event* event) {
        auto* stream = static_cast<SdlCallbackStream*>(self);
        if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 &&
            event->adevice.which == stream->id_ && !stream->lost_.exchange(true))
            stream->source_.lost();
        return 1;
    }

    PullSource& source_;
    const bool wide_;  // 16-bit samples: handed to SDL as they are
    SDL_AudioDeviceID id_ = 0;
    uint32_t frames_ = 0;
    std::atomic<bool> lost_{false};
};

}  // namespace

MMRESULT openSdlCallbackStream(const std::string& outputName, const WaveFormat& format, PullSource& source,
                               std::chrono::milliseconds bufferTime, std::unique_ptr<PullStream>& stream) {
    auto opened = std::make_unique<SdlCallbackStream>(source, format.bitsPerSample == 16);
    const MMRESULT result = opened->open(outputName, format, bufferTime);
    if (result == MMSYSERR_NOERROR) stream = std::move(opened);
    return result;
}

}  // namespace sonomerge::platform
