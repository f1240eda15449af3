#pragma once
// The offline waveform output driver as an object: a device list of its own and one stream on
// simulated time, advanced only when its owner asks. An offline Mixer owns one; the installed
// driver of offline_audio.h, for the classic session, is another, so that neither changes the
// other's time or streams.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/offline_audio.h"
#include "platform/wave_driver.h"

namespace sonomerge::platform {

class OfflineStream;
class OfflinePullStream;

class OfflineDriver final : public WaveDriver {
public:
    explicit OfflineDriver(const offline::DeviceList& devices = {});
    ~OfflineDriver() override;
    OfflineDriver(const OfflineDriver&) = delete;
    OfflineDriver& operator=(const OfflineDriver&) = delete;

    uint32_t deviceCount() override { return devices_.count; }
    WaveOutCaps capabilities(int deviceId) override;
    MMRESULT open(int deviceId, const WaveFormat& format, HWND callback, std::chrono::milliseconds bufferTime,
                  std::unique_ptr<WaveOutDevice>& stream) override;
    // One pull of the buffer's frames (as SDL would round bufferTime) each time the last one
    // has been played; its messages are dispatched before its first byte is emitted.
    MMRESULT openPull(int deviceId, const WaveFormat& format, PullSource& source, std::chrono::milliseconds bufferTime,
                      std::unique_ptr<PullStream>& stream) override;
    // floor(time x 1000 / average bytes per second) of the stream last opened (11,025 before).
    uint32_t milliseconds() override;

    // Lets count bytes of time pass, filling out with each byte emitted, played or silent (128,
    // or 0 for 16-bit samples). dispatch runs before every byte and after the last (with 16-bit
    // samples before every whole frame); since only a finished block or what dispatch itself
    // does can post anything, it is called where a block ends and where the first whole frame
    // begins only, with the same outcome. dispatch may advance too: what it emits comes next,
    // and this call fills the rest of out after it.
    void advance(uint8_t* out, std::size_t count, const std::function<void()>& dispatch);
    uint64_t elapsed() const { return time_; }  // bytes of time since creation

    void streamClosed();

private:
    offline::DeviceList devices_;
    OfflineStream* stream_ = nullptr;
    OfflinePullStream* pull_ = nullptr;  // the one stream, when it is a pull stream
    uint64_t time_ = 0;
    uint32_t bytesPerSecond_ = 11025;
    uint8_t silence_ = 128;  // of the stream last opened, for the time no stream is open
};

}  // namespace sonomerge::platform
