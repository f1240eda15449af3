// The offline driver: one stream at a time, played as simulated time passes.

#include <algorithm>
#include <stdexcept>

#include "platform/block_queue.h"
#include "platform/clock_source.h"
#include "platform/offline_audio.h"
#include "platform/offline_driver.h"
#include "platform/wave_stream.h"

namespace sonomerge::platform {

constexpr uint8_t kSilence = 128;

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

    // Plays at most count bytes, up to the end of the oldest block; returns how many.
    size_t playUpToBlockEnd(uint8_t* out, size_t count) {
        const size_t piece = std::min(count, std::max<size_t>(queue_.untilBlockEnd(), 1));
        queue_.play(out, piece, [this](WaveHeader* header) { announceDone(header); });
        return piece;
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

OfflineDriver::OfflineDriver(const offline::DeviceList& devices) : devices_(devices) {}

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

uint32_t OfflineDriver::milliseconds() { return static_cast<uint32_t>(time_ * 1000 / bytesPerSecond_); }

void OfflineDriver::advance(uint8_t* out, size_t count, const std::function<void()>& dispatch) {
    if (advancing_) throw std::logic_error("offline audio advanced from inside its own message dispatch");
    advancing_ = true;
    for (size_t done = 0; done < count;) {
        dispatch();
        size_t piece = count - done;
        if (stream_ != nullptr)
            piece = stream_->playUpToBlockEnd(out + done, piece);
        else
            std::fill_n(out + done, piece, kSilence);
        done += piece;
        time_ += piece;
    }
    dispatch();
    advancing_ = false;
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
