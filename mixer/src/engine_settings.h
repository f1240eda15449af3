#pragma once
// What a session starts with, resolved before it starts: by the classic entries from their
// config and SONOMERGE.INI (classic_settings.h), by a Mixer from its options and, when they ask
// for it, the INI (mixer_settings.h). The engine reads nothing else of its caller's.

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/sdl_audio.h"
#include "load_rules.h"
#include "node_pool.h"
#include "platform/wave_out.h"
#include "sonomerge/settings.h"

namespace sonomerge {
namespace platform {
class WaveDriver;
}

// How a session's output reaches the device.
enum class OutputPath {
    // The classic entries': blocks mixed ahead and written to a stream, refilled when it hands
    // them back.
    Blocks,
    // A Mixer's: nothing is mixed ahead; the device's callback (MixSession::MixCallback) asks
    // for each buffer as it needs it, or with noDevice the owner does, in render().
    Callback,
};

struct EngineSettings {
    OutputPath output = OutputPath::Blocks;
    bool noDevice = false;                   // callback path: no stream is opened; the owner calls MixCallback
    platform::WaveDriver* driver = nullptr;  // the session's device and clock, whichever is active later
    int32_t deviceId = 0;                    // a checked number below the device count, or WAVE_MAPPER
    std::string deviceName;                  // the device's product name, at most 31 bytes
    platform::WaveFormat format;             // the output format
    int32_t channelCount = ChannelCountMax;  // 1..256 channels in the table
    int32_t playCount = NodePoolSize;        // 1..4,096 plays held, queued or sounding at once
    int32_t blockCount = 3;                  // 2..6
    int32_t blockLength = 2048;              // 512..4,096, whole frames
    PositionSource positions = PositionSource::Timer;
    RemixStrategyKind remix = RemixStrategyKind::Rewind;
    // Of the stream it opens; on the callback path the one buffer that each callback fills.
    std::chrono::milliseconds deviceBuffer = platform::kDefaultSdlBufferTime;
    LoadRules loadRules;
    // A Mixer's plays sound their last frame; the classic rule ends a play one frame (with 8-bit
    // samples one byte) before the end of its wave.
    bool lastFrameHeard = false;
    // A Mixer's: how long a change of volume or pan, a stop and a flush take to be heard whole,
    // so that none clicks. The classic entries change at once.
    std::chrono::milliseconds ramp{0};
    bool log = false;  // the session says on stderr what it has settled on
};

}  // namespace sonomerge
