// The waveOut* calls: argument and handle checks, then the driver does the work.

#include "platform/wave_out.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/wave_driver.h"
#include "platform/wave_stream.h"

namespace sonomerge::platform {
namespace {

constexpr uint32_t kLowestRate = 1'000;
constexpr uint32_t kHighestRate = 192'000;

// Open streams by handle, so a stale or foreign handle is refused instead of followed.
std::mutex streamsMutex;
std::map<HWAVEOUT, std::unique_ptr<WaveOutDevice>> openStreams;

// Compares the pointer with the map's keys and never follows it, which lets a closed handle be
// tested at all. The lock covers only the lookup, not the driver call that comes after.
HWAVEOUT findStream(HWAVEOUT device) {
    std::lock_guard lock(streamsMutex);
    return openStreams.contains(device) ? device : nullptr;
}

// With two devices, 0, 1 and WAVE_MAPPER pass while 2 and -2 give MMSYSERR_BADDEVICEID; with none,
// even WAVE_MAPPER gives MMSYSERR_NODRIVER.
MMRESULT checkDeviceId(WaveDriver& driver, int deviceId) {
    const uint32_t count = driver.deviceCount();
    if (count == 0) return MMSYSERR_NODRIVER;
    if (deviceId == WAVE_MAPPER || (deviceId >= 0 && static_cast<uint32_t>(deviceId) < count)) return MMSYSERR_NOERROR;
    return MMSYSERR_BADDEVICEID;
}

// The streams play unsigned 8-bit and signed 16-bit PCM: what the mixer produces.
bool playable(const WaveFormat& format, const WaveOutCaps& caps) {
    // 16-bit stereo at 44100 Hz gives 2 * (16 / 8) = 4 bytes a frame, so blockAlign must be 4 and
    // avgBytesPerSec 44100 * 4 = 176400; a format whose fields disagree is refused.
    const uint32_t frameBytes = uint32_t(format.channels) * (format.bitsPerSample / 8);
    return format.formatTag == WAVE_FORMAT_PCM && (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.channels >= 1 && format.channels <= caps.channels && format.blockAlign == frameBytes &&
           format.samplesPerSec >= kLowestRate && format.samplesPerSec <= kHighestRate &&
           format.avgBytesPerSec == format.samplesPerSec * frameBytes;
}

// One atomic step each way, because announceDone may change bits of the same header on the audio
// thread; a separate load and store could undo its change. The flag argument may hold several bits
// at once.
void setFlag(WaveHeader* header, uint32_t flag, bool on) {
    if (on)
        header->flags.fetch_or(flag);
    else
        header->flags.fetch_and(~flag);
}

}  // namespace

void setProductName(WaveOutCaps& caps, const char* name) {
    const size_t room = sizeof caps.productName - 1;
    size_t length = 0;
    while (length < room && name[length] != '\0') ++length;
    // Never end on half a character: back off over UTF-8 continuation bytes.
    if (name[length] != '\0') {
        // Say 30 ASCII bytes precede a two-byte character: length stops at 31, name[31] is a
        // continuation byte, cut backs off to the lead byte at 30, and the whole character is
        // dropped. A name of exactly 31 bytes has its NUL at name[31] and never gets here.
        size_t cut = length;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        length = cut;
    }
    std::fill(std::begin(caps.productName), std::end(caps.productName), '\0');
    std::copy(name, name + length, caps.productName);
}

uint32_t waveOutGetNumDevs(WaveDriver& driver) { return driver.deviceCount(); }

MMRESULT waveOutGetDevCaps(WaveDriver& driver, int deviceId, WaveOutCaps* caps) {
    if (caps == nullptr) return MMSYSERR_INVALPARAM;
    if (const MMRESULT result = checkDeviceId(driver, deviceId); result != MMSYSERR_NOERROR) return result;
    *caps = driver.capabilities(deviceId);
    return MMSYSERR_NOERROR;
}

std::string waveOutGetOutputName(WaveDriver& driver, int deviceId) {
    if (checkDeviceId(driver, deviceId) != MMSYSERR_NOERROR) return {};
    return driver.outputName(deviceId);
}

MMRESULT waveOutOpen(WaveDriver& driver, HWAVEOUT* device, int deviceId, const WaveFormat& format, HWND callback,
                     uint32_t flags, std::chrono::milliseconds bufferTime) {
    const bool query = (flags & WAVE_FORMAT_QUERY) != 0;
    if (!query && device == nullptr) return MMSYSERR_INVALPARAM;
    if (const MMRESULT result = checkDeviceId(driver, deviceId); result != MMSYSERR_NOERROR) return result;
    if (!playable(format, driver.capabilities(deviceId))) return WAVERR_BADFORMAT;
    if (query) return MMSYSERR_NOERROR;

    std::unique_ptr<WaveOutDevice> stream;
    // Without CALLBACK_WINDOW the callback is dropped, and announceDone then sets the flags but
    // posts no message.
    const HWND window = (flags & CALLBACK_WINDOW) != 0 ? callback : nullptr;
    if (const MMRESULT result = driver.open(deviceId, format, window, bufferTime, stream); result != MMSYSERR_NOERROR)
        return result;
    std::lock_guard lock(streamsMutex);
    *device = stream.get();
    openStreams.emplace(stream.get(), std::move(stream));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WaveHeader* header) {
    if (findStream(device) == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || header->data == nullptr) return MMSYSERR_INVALPARAM;
    setFlag(header, WHDR_PREPARED, true);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WaveHeader* header) {
    if (findStream(device) == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr) return MMSYSERR_INVALPARAM;
    // The device may still read a queued block, so the caller has to wait until it comes back or
    // reset the stream first.
    if ((header->flags.load() & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
    setFlag(header, WHDR_PREPARED, false);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WaveHeader* header) {
    if (findStream(device) == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || header->data == nullptr) return MMSYSERR_INVALPARAM;
    const uint32_t flags = header->flags.load();
    if ((flags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    if ((flags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
    // The marks of the previous round go first, so that WHDR_DONE can only stand for this write.
    setFlag(header, WHDR_DONE | WHDR_LOST, false);
    // Set before the driver sees the block: the audio thread may finish it before write returns,
    // and setting the bit afterwards would leave a finished block marked as queued.
    setFlag(header, WHDR_INQUEUE, true);
    const MMRESULT result = device->write(header);
    // A refused block was not taken, so it is released for another try; it stays prepared.
    if (result != MMSYSERR_NOERROR) setFlag(header, WHDR_INQUEUE, false);
    return result;
}

MMRESULT waveOutPause(HWAVEOUT device) {
    if (findStream(device) == nullptr) return MMSYSERR_INVALHANDLE;
    device->pause();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT device) {
    if (findStream(device) == nullptr) return MMSYSERR_INVALHANDLE;
    device->restart();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
    if (findStream(device) == nullptr) return MMSYSERR_INVALHANDLE;
    device->reset();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT device, uint32_t* bytes) {
    if (findStream(device) == nullptr) return MMSYSERR_INVALHANDLE;
    if (bytes == nullptr) return MMSYSERR_INVALPARAM;
    *bytes = device->position();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    // Declared outside the locked scope so that reset and the destructor run with streamsMutex
    // free: an SDL stream's destructor may sleep until its last sound has been heard, which would
    // otherwise hold up calls on other streams. The map entry goes first, so a second close of the
    // handle gets MMSYSERR_INVALHANDLE.
    std::unique_ptr<WaveOutDevice> stream;
    {
        std::lock_guard lock(streamsMutex);
        const auto found = openStreams.find(device);
        if (found == openStreams.end()) return MMSYSERR_INVALHANDLE;
        stream = std::move(found->second);
        openStreams.erase(found);
    }
    // Closing never strands a block: whatever is still held comes back done.
    stream->reset();
    return MMSYSERR_NOERROR;
}

// Nothing in this system plays through a simple sound player, so there is nothing to stop.
void sndPlaySoundStop() {}

}  // namespace sonomerge::platform
