#pragma once
// The session record: the engine of one mixer, owning its play nodes, its output blocks and
// their queue, its device and its clocks. The classic handle and the facade both point at one.

#include <cstdint>
#include <functional>
#include <vector>

#include "load_rules.h"
#include "node_pool.h"
#include "platform/wave_out.h"
#include "sonomerge/types.h"

namespace sonomerge {
namespace platform {
class WaveDriver;
}

constexpr uint16_t SessionTag = 0x5432;
constexpr int BlockSlotCount = 6;
constexpr int32_t BlockSampleCapacity = 4096;

struct WaveBlock {
    platform::WaveHeader header;  // first, so the header the device hands back is the block
    bool free = true;
    WaveBlock* next = nullptr;
    uint8_t samples[BlockSampleCapacity];
};

// The notice of a finished play that was queued with a token.
struct FinishedPlay {
    int channel;
    PlayToken token;
};

struct MixSession;
using RemixStrategy = void (*)(MixSession& session, int32_t startPosition, PlayNode* node);
using PositionAdjustment = int32_t (*)(const MixSession& session, uint32_t deviceBytes);

struct MixSession {
    uint16_t tag = 0;
    platform::WaveDriver* driver = nullptr;  // the driver the session started on, for its device and clock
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
    NodePool nodes;
    WaveBlock* blockSlots[BlockSlotCount] = {};
    WaveBlock* queueHead = nullptr;  // the blocks handed to the device, in order
    WaveBlock* queueTail = nullptr;
    // Notices of finished plays with a token, until the owner takes them; onFinished is its
    // wake-up, called on the session's thread outside every engine call.
    std::vector<FinishedPlay> finished;
    std::function<void()> onFinished;
    bool finishedPosted = false;
    // What its loads accept and how they change the rate (a Mixer's differ from the classic).
    LoadRules loadRules;
    uint16_t tailTag = 0;
};

// The channel-table value of a closed channel: all bits set.
inline PlayNode* ClosedChannel() { return reinterpret_cast<PlayNode*>(~uintptr_t{0}); }

}  // namespace sonomerge
