// The offline driver: one stream at a time, played byte by byte as simulated time passes.

#include <stdexcept>

#include "platform/block_queue.h"
#include "platform/clock_source.h"
#include "platform/offline_audio.h"
#include "platform/wave_driver.h"
#include "platform/wave_stream.h"

namespace sonomerge::platform::offline {
namespace {

class OfflineStream;

class OfflineDriver final : public WaveDriver {
public:
    explicit OfflineDriver(const DeviceList& devices) : devices_(devices) {}
    ~OfflineDriver() override;

    uint32_t deviceCount() override { return devices_.count; }
    WaveOutCaps capabilities(int deviceId) override;
    MMRESULT open(int deviceId, const WaveFormat& format, HWND callback,
                  std::unique_ptr<WaveOutDevice>& stream) override;

    std::vector<uint8_t> advance(uint32_t bytes);
    uint64_t elapsed() const { return time_; }
    uint32_t milliseconds() override { return static_cast<uint32_t>(time_ * 1000 / bytesPerSecond_); }
    void streamClosed() { stream_ = nullptr; }
    uint8_t silence() const { return silence_; }

private:
    void dispatchBetweenFrames();

    DeviceList devices_;
    OfflineStream* stream_ = nullptr;
    uint64_t time_ = 0;
    uint32_t bytesPerSecond_ = 11025;
    uint8_t silence_ = 128;  // of the stream last opened, for the time no stream is open
    bool advancing_ = false;
};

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

    uint8_t playByte() {
        uint8_t byte = 0;
        queue_.play(&byte, 1, [this](WaveHeader* header) { announceDone(header); });
        ++emitted_;
        return byte;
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

OfflineDriver::~OfflineDriver() {
    if (stream_ != nullptr) stream_->detach();
}

WaveOutCaps OfflineDriver::capabilities(int) {
    WaveOutCaps caps;
    setProductName(caps, devices_.name.c_str());
    caps.channels = devices_.channels;
    caps.support = devices_.synchronous ? WAVECAPS_SYNC : 0;
    return caps;
}

MMRESULT OfflineDriver::open(int, const WaveFormat& format, HWND callback, std::unique_ptr<WaveOutDevice>& stream) {
    if (stream_ != nullptr) return MMSYSERR_ALLOCATED;
    auto opened = std::make_unique<OfflineStream>(this, callback, format);
    stream_ = opened.get();
    bytesPerSecond_ = format.avgBytesPerSec;
    silence_ = SilenceByteOf(format);
    stream = std::move(opened);
    return MMSYSERR_NOERROR;
}

void OfflineDriver::dispatchBetweenFrames() {
    if (stream_ == nullptr || stream_->betweenFrames()) DispatchPendingMessages();
}

std::vector<uint8_t> OfflineDriver::advance(uint32_t bytes) {
    if (advancing_) throw std::logic_error("offline audio advanced from inside its own message dispatch");
    advancing_ = true;
    std::vector<uint8_t> emitted;
    emitted.reserve(bytes);
    for (uint32_t i = 0; i < bytes; ++i) {
        dispatchBetweenFrames();
        emitted.push_back(stream_ != nullptr ? stream_->playByte() : silence_);
        ++time_;
    }
    dispatchBetweenFrames();
    advancing_ = false;
    return emitted;
}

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

std::vector<uint8_t> advance(uint32_t bytes) { return installedDriver().advance(bytes); }

uint64_t elapsed() { return installedDriver().elapsed(); }

}  // namespace sonomerge::platform::offline
