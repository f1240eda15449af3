#pragma once
// The session record and the play nodes: the mixer's own, behind its handles.

#include <cstdint>

#include "platform/wave_out.h"
#include "sonomerge/types.h"

namespace sonomerge {

constexpr uint16_t SessionTag = 0x5432;

struct PlayNode {
    PlayNode* next = nullptr;
    MixPlayParams params;
    MixWave* wave = nullptr;
    int32_t length = 0;
    int32_t startPosition = 0;
    int32_t endPosition = 0;
    const uint8_t* data = nullptr;
};

using RemixStrategy = void (*)(int32_t startPosition, PlayNode* node);
using PositionAdjustment = int32_t (*)(uint32_t deviceBytes);

struct MixSession {
    uint16_t tag = 0;
    platform::HWND callbackWindow = nullptr;
    platform::HWAVEOUT device = nullptr;
    bool active = false;
    int32_t deviceId = 0;
    char deviceName[32] = {};
    PlayNode* channels[ChannelCountMax] = {};  // ClosedChannel(), null (idle) or the queue's head
    int32_t openChannels = 0;
    int32_t channelStamp[ChannelCountMax] = {};
    int32_t playCounter = 0;
    platform::WaveFormat format;
    int32_t blockLength = 0;
    int32_t blockCount = 0;
    int32_t mixPosition = 0;
    uint32_t timerBase = 0;
    uint8_t goodWavePos = 0;
    int32_t positionOffset = 0;
    RemixStrategy remix = nullptr;
    PositionAdjustment adjustPosition = nullptr;
    PlayNode* pendingTail = nullptr;
    uint16_t tailTag = 0;
};

// The channel-table value of a closed channel: all bits set.
inline PlayNode* ClosedChannel() { return reinterpret_cast<PlayNode*>(~uintptr_t{0}); }

}  // namespace sonomerge
