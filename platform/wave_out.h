#pragma once
// Waveform output: the device list, capabilities, format queries and the block stream.
// The calls mirror the classic waveform-out services so the mixer reads naturally; behind
// them sits a driver: SDL2's audio subsystem, or an offline driver on simulated time.

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/sdl_audio.h"

#include "sonomerge/platform/message_window.h"
#include "sonomerge/platform/wave_format.h"

namespace sonomerge::platform {

using MMRESULT = uint32_t;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr int WAVE_MAPPER = -1;  // the default device
constexpr uint32_t WAVE_FORMAT_QUERY = 0x0001;
constexpr uint32_t CALLBACK_WINDOW = 0x10000;
constexpr uint32_t WAVECAPS_SYNC = 0x0010;

struct WaveOutCaps {
    char productName[32] = {};  // at most 31 characters and a NUL
    uint16_t channels = 0;
    uint32_t support = 0;  // WAVECAPS_* bits
};

struct WaveOutDevice;  // one open device, owned by its driver
using HWAVEOUT = WaveOutDevice*;

class WaveDriver;

// The calls that name a device take the driver whose devices they are, so that a caller keeps
// to the driver it started on.
uint32_t waveOutGetNumDevs(WaveDriver& driver);
MMRESULT waveOutGetDevCaps(WaveDriver& driver, int deviceId, WaveOutCaps* caps);
// The device's full name as SDL knows it, for playing other sound on the same output; empty
// for the desktop's default output and for a device that does not exist.
std::string waveOutGetOutputName(WaveDriver& driver, int deviceId);
// With WAVE_FORMAT_QUERY only asks whether the format can be played; device may then be null.
// With CALLBACK_WINDOW each finished block is announced by MM_WOM_DONE (lParam: the header).
// bufferTime is how long the device's own buffer lasts, whatever the rate (5..500 ms).
MMRESULT waveOutOpen(WaveDriver& driver, HWAVEOUT* device, int deviceId, const WaveFormat& format, HWND callback,
                     uint32_t flags, std::chrono::milliseconds bufferTime = kDefaultSdlBufferTime);

// The calls on an open device find its driver through it.
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WaveHeader* header);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WaveHeader* header);
MMRESULT waveOutWrite(HWAVEOUT device, WaveHeader* header);
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
// Returns every held block as done and sets the byte count back to 0.
MMRESULT waveOutReset(HWAVEOUT device);
// Bytes of the open format played since the device was opened or last reset.
MMRESULT waveOutGetPosition(HWAVEOUT device, uint32_t* bytes);
MMRESULT waveOutClose(HWAVEOUT device);

// Stops whatever the simple sound player plays (the only use the mixer has for it).
void sndPlaySoundStop();

}  // namespace sonomerge::platform
