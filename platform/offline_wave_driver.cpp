// The offline driver: one stream at a time, played byte by byte as simulated time passes.

#include <stdexcept>

#include "platform/block_queue.h"
#include "platform/clock_source.h"
#include "platform/offline_audio.h"
#include "platform/wave_driver.h"
#include "platform/wave_stream.h"

namespace sonomerge::platform::offline {
namespace {

constexpr uint8_t kSilence = 128;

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

private:
    DeviceList devices_;
    OfflineStream* stream_ = nullptr;
    uint64_t time_ = 0;
    uint32_t bytesPerSecond_ = 11025;
    bool advancing_ = false;
};

class OfflineStream final : public WaveOutDevice {
public:
    OfflineStream(OfflineDriver* driver, HWND callback) : WaveOutDevice(callback), driver_(driver) {}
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
        uint8_t byte = kSilence;
        queue_.play(&byte, 1, [this](WaveHeader* header) { announceDone(header); });
        return byte;
    }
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
    auto opened = std::make_unique<OfflineStream>(this, callback);
    stream_ = opened.get();
    bytesPerSecond_ = format.avgBytesPerSec;
    stream = std::move(opened);
    return MMSYSERR_NOERROR;
}

std::vector<uint8_t> OfflineDriver::advance(uint32_t bytes) {
    if (advancing_) throw std::logic_error("offline audio advanced from inside its own message dispatch");
    advancing_ = true;
    std::vector<uint8_t> emitted;
    emitted.reserve(bytes);
    for (uint32_t i = 0; i < bytes; ++i) {
        DispatchPendingMessages();
        emitted.push_back(stream_ != nullptr ? stream_->playByte() : kSilence);
        ++time_;
    }
    DispatchPendingMessages();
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
