#pragma once
// What a session has settled on from its caller, SONOMERGE.INI and the device.

#include <cstdint>
#include <string>

namespace sonomerge {

enum class PositionSource { Timer, Device };
// Rewind: a play wanted earlier than the written blocks allow re-mixes them; Defer: it waits.
enum class RemixStrategyKind { Rewind, Defer };

struct SessionSettings {
    int32_t deviceId = 0;  // -1: the default device
    std::string deviceName;
    std::string outputName;  // the system's name of the output it plays on; empty: the default
    uint16_t channels = 1;   // output: 1 mono, 2 stereo
    uint32_t samplesPerSec = 11025;
    uint16_t bitsPerSample = 8;  // 8: unsigned samples (the classic entries' only kind), 16: signed
    int32_t blockLength = 0;     // bytes in each output block; 0 for a Mixer, which mixes in the callback
    int32_t blockCount = 0;      // output blocks in use; 0 for a Mixer
    // The classic session's; a Mixer, which places nothing ahead, leaves them at their defaults.
    PositionSource positions = PositionSource::Timer;
    RemixStrategyKind remix = RemixStrategyKind::Rewind;
    // A Mixer's: frames of the device buffer that each callback fills, as the device granted
    // them; 0 for an offline Mixer and for the classic session.
    uint32_t bufferFrames = 0;
};

}  // namespace sonomerge
