#pragma once
// The offline waveform output driver: a device list chosen by the program and one stream
// on simulated time, for rendering to a file and for deterministic tests.
//
// There is one offline mechanism, the OfflineDriver of offline_driver.h, and each session plays
// on a driver of its own choosing: an offline Mixer owns one. The classic entries cannot be
// handed one: SonomergeInit takes no driver and, by the one-session rule, plays on the process's
// active driver; so what drives a classic session offline (its tests, the game's, the fuzzers)
// installs an OfflineDriver as the active driver here, with the process's clock on its time.
//
// Time is counted in bytes from installation. At each byte the open stream, unless paused,
// plays the next byte of its oldest block (a finished block is marked done and announced),
// otherwise the byte is silence (128, or 0 for 16-bit samples); every posted message of the
// calling thread is then dispatched before the next byte, or with 16-bit samples before the
// next whole frame. While the driver is installed timeGetTime() reads
// floor(time x 1000 / average bytes per second) of the stream last opened (11,025 before).

#include <cstdint>
#include <string>
#include <vector>

namespace sonomerge::platform::offline {

struct DeviceList {
    uint32_t count = 1;
    std::string name = "Offline Renderer";
    uint16_t channels = 2;
    bool synchronous = false;  // reports WAVECAPS_SYNC
};

// Makes the offline driver the active one, with its clock at 0. A stream still open on a
// previous installation is closed, its blocks returned done.
void install(const DeviceList& devices = {});
// Back to the SDL driver; an open offline stream is closed as by install().
void uninstall();
bool installed();

// Lets `bytes` bytes of time pass and returns every byte emitted, played or silent.
// Must not be called from a message handler that it dispatches.
std::vector<uint8_t> advance(uint32_t bytes);
// Bytes of time since installation.
uint64_t elapsed();

}  // namespace sonomerge::platform::offline
