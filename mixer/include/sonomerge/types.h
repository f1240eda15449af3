#pragma once
// The mixer's records and constants.

#include <cstdint>

#include "sonomerge/platform/message_window.h"
#include "sonomerge/platform/wave_format.h"

namespace sonomerge {

// Stream positions count output bytes since the last re-basing; this one means "never".
constexpr int32_t MAXINT = 0x7FFFFFFF;
constexpr int ChannelCountMax = 8;
constexpr uint16_t LoopForever = 0xFFFF;

// Source flags of SonomergeOpenWave.
constexpr uint32_t OpenFromFile = 1;
constexpr uint32_t OpenFromResource = 2;
constexpr uint32_t OpenFromMemory = 4;

// Play flags of SonomergePlay.
constexpr uint32_t PlayReplace = 1;
constexpr uint32_t PlayAnyChannel = 2;
constexpr uint32_t PlayImmediate = 4;
constexpr uint32_t PlayWait = 8;

// Modes of SonomergeOpenChannel, flag bits of SonomergeFlushChannel and SonomergeCloseChannel.
constexpr int32_t ChannelSingle = 0;
constexpr int32_t ChannelAll = 1;
constexpr int32_t ChannelCount = 2;
constexpr uint32_t FlushNoRemix = 2;

// SessionConfig flag bits.
constexpr uint32_t ConfigChannels = 1;
constexpr uint32_t ConfigRate = 2;

#pragma pack(push, 1)
// Handed to SonomergeInit; ignored unless size is 10.
struct SessionConfig {
    uint16_t size = 10;
    uint32_t flags = 0;
    uint16_t channelCount = 0;
    uint16_t rateCode = 0;
};
#pragma pack(pop)
static_assert(sizeof(SessionConfig) == 10);

// A loaded wave, its samples already in the session's output format.
struct MixWave {
    platform::WaveFormat fileFormat;  // the file's "fmt " record as read
    platform::WaveHeader header;      // data and bufferLength: the converted samples
    char name[16] = {};
};

// The session record is the library's own; callers hold its handle only.
struct MixSession;
using hMixSession = MixSession*;

struct MixPlayParams {
    uint16_t size = 24;
    hMixSession session = nullptr;
    int32_t channel = 0;
    MixWave* wave = nullptr;
    platform::HWND notifyWindow = nullptr;
    uint32_t flags = 0;
    uint16_t loops = 0;
};

}  // namespace sonomerge
