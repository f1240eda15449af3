// The offline driver: one stream at a time, played as simulated time passes.

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/block_queue.h"
#include "platform/clock_source.h"
#include "platform/offline_audio.h"
#include "platform/offline_driver.h"
#include "platform/sdl_audio.h"
#include "platform/wave_stream.h"

namespace sonomerge::platform {

class OfflineStream final : public WaveOutDevice {
public:
    OfflineStream(OfflineDriver* driver, HWND callback, const WaveFormat& format)
        : WaveOutDevice(callback), driver_(driver), frameBytes_(format.bitsPerSample == 16 ? format.blockAlign : 1),
          queue_(BlockQueue::Holding::CopiesBytes, SilenceByteOf(format)) {}
    ~OfflineStream() override {
        if (driver_ != nullptr) driver_->streamClosed();
    }

    MMRESULT write(WaveHeader* header) override {
        queue_.append(header);
        return MMSYSERR_NOERROR;
    }
    void pause() override { queue_.setPaused(true); }
    void restart() override { queue_.setPaused(false); }
    void reset() override {
        returnAll();
        queue_.restartCount();
    }
    uint32_t position() override { return static_cast<uint32_t>(queue_.played()); }

    // Plays at most count bytes, up to the end of the oldest block or of the frame begun;
    // returns how many.
    size_t playUpToNextEnd(uint8_t* out, size_t count) {
        size_t piece = std::min(count, std::max<size_t>(queue_.untilBlockEnd(), 1));
        if (!betweenFrames()) piece = std::min<size_t>(piece, frameBytes_ - emitted_ % frameBytes_);
        queue_.play(out, piece, [this](WaveHeader* header) { announceDone(header); });
        emitted_ += piece;
        return piece;
    }
    // A 16-bit stream is played in whole frames: a message handled between the bytes of a frame
    // could re-mix the blocks from the frame's start and shift every later sample by a byte.
    // An 8-bit stream keeps its pace of one byte.
    bool betweenFrames() const { return emitted_ % frameBytes_ == 0; }
    // The driver goes away first: the stream is finished but its handle stays valid.
    void detach() {
        returnAll();
        driver_ = nullptr;
    }

private:
    void returnAll() {
        queue_.returnAll([this](WaveHeader* header) { announceDone(header); });
    }

    OfflineDriver* driver_;
    uint64_t frameBytes_;
    uint64_t emitted_ = 0;
    BlockQueue queue_;
};

// A pull stream on simulated time: a buffer is pulled as the last one has been played, as an SDL
// device of the same buffer time would pull it.
class OfflinePullStream final : public PullStream {
public:
    OfflinePullStream(OfflineDriver* driver, PullSource& source, const WaveFormat& format, uint32_t frames)
        : driver_(driver), source_(source), buffer_(size_t(frames) * format.blockAlign), frames_(frames) {}
    ~OfflinePullStream() override {
        if (driver_ != nullptr) driver_->streamClosed();
    }
    uint32_t bufferFrames() const override { return frames_; }

    bool played() const { return next_ == buffer_.size(); }
    void pullNext() {
        source_.pull(buffer_.data(), buffer_.size());
        next_ = 0;
    }
    // Plays at most count bytes of the buffer pulled last; returns how many.
    size_t play(uint8_t* out, size_t count) {
        const size_t piece = std::min(count, buffer_.size() - next_);
        std::copy_n(buffer_.data() + next_, piece, out);
        next_ += piece;
        return piece;
    }
    void detach() { driver_ = nullptr; }

private:
    OfflineDriver* driver_;
    PullSource& source_;
    std::vector<uint8_t> buffer_;
    size_t next_ = buffer_.size();
    uint32_t frames_;
};

OfflineDriver::OfflineDriver(const offline::DeviceList& devices) : devices_(devices) {}

OfflineDriver::~OfflineDriver() {
    if (stream_ != nullptr) stream_->detach();
    if (pull_ != nullptr) pull_->detach();
}

WaveOutCaps OfflineDriver::capabilities(int) {
    WaveOutCaps caps;
    setProductName(caps, devices_.name.c_str());
    caps.channels = devices_.channels;
    caps.support = devices_.synchronous ? WAVECAPS_SYNC : 0;
    return caps;
}

MMRESULT OfflineDriver::open(int, const WaveFormat& format, HWND callback, std::chrono::milliseconds,
                             std::unique_ptr<WaveOutDevice>& stream) {
    if (stream_ != nullptr || pull_ != nullptr) return MMSYSERR_ALLOCATED;
    auto opened = std::make_unique<OfflineStream>(this, callback, format);
    stream_ = opened.get();
    bytesPerSecond_ = format.avgBytesPerSec;
    silence_ = SilenceByteOf(format);
    stream = std::move(opened);
    return MMSYSERR_NOERROR;
}

MMRESULT OfflineDriver::openPull(int, const WaveFormat& format, PullSource& source,
                                 std::chrono::milliseconds bufferTime, std::unique_ptr<PullStream>& stream) {
    if (stream_ != nullptr || pull_ != nullptr) return MMSYSERR_ALLOCATED;
    auto opened = std::make_unique<OfflinePullStream>(this, source, format,
                                                      sdlBufferFrames(int(format.samplesPerSec), bufferTime));
    pull_ = opened.get();
    bytesPerSecond_ = format.avgBytesPerSec;
    silence_ = SilenceByteOf(format);
    stream = std::move(opened);
    return MMSYSERR_NOERROR;
}

void OfflineDriver::streamClosed() {
    stream_ = nullptr;
    pull_ = nullptr;
}

uint32_t OfflineDriver::milliseconds() { return static_cast<uint32_t>(time_ * 1000 / bytesPerSecond_); }

void OfflineDriver::advance(uint8_t* out, size_t count, const std::function<void()>& dispatch) {
    // dispatch may advance again (a completion that renders): those bytes come next in time,
    // and this one goes on after them, so every piece starts from the stream as it is now.
    const auto dispatchBetweenFrames = [&] {
        if (stream_ == nullptr || stream_->betweenFrames()) dispatch();
    };
    for (size_t done = 0; done < count;) {
        // A buffer's notices are handled as soon as it is pulled, while it plays.
        if (pull_ != nullptr && pull_->played()) pull_->pullNext();
        dispatchBetweenFrames();
        size_t piece = count - done;
        if (pull_ != nullptr)
            piece = pull_->play(out + done, piece);
        else if (stream_ != nullptr)
            piece = stream_->playUpToNextEnd(out + done, piece);
        else
            std::fill_n(out + done, piece, silence_);
        done += piece;
        time_ += piece;
    }
    dispatchBetweenFrames();
}

namespace offline {
namespace {

std::unique_ptr<OfflineDriver> driver;

OfflineDriver& installedDriver() {
    if (!driver) throw std::logic_error("offline audio is not installed");
    return *driver;
}

uint32_t offlineMilliseconds() { return driver->milliseconds(); }

}  // namespace

void install(const DeviceList& devices) {
    uninstall();
    driver = std::make_unique<OfflineDriver>(devices);
    setActiveWaveDriver(driver.get());
    setClockSource(&offlineMilliseconds);
}

void uninstall() {
    setActiveWaveDriver(nullptr);
    setClockSource(nullptr);
    driver.reset();
}

bool installed() { return driver != nullptr; }

std::vector<uint8_t> advance(uint32_t bytes) {
    std::vector<uint8_t> emitted(bytes);
    installedDriver().advance(emitted.data(), emitted.size(), [] { DispatchPendingMessages(); });
    return emitted;
}

uint64_t elapsed() { return installedDriver().elapsed(); }

}  // namespace offline
}  // namespace sonomerge::platform
