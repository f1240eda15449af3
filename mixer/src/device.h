#pragma once
// The output device of the session: its blocks, its queue, its clock, and taking and releasing it.

#include <cstdint>

#include "session.h"
#include "session_record.h"

namespace sonomerge {

constexpr int BlockSlotCount = 6;

struct WaveBlock {
    platform::WaveHeader header;  // first, so the header the device hands back is the block
    bool free = true;
    WaveBlock* next = nullptr;
    uint8_t samples[BlockSampleCapacity];
};

// The session that has taken the device; null while nobody has.
extern MixSession* deviceOwner;
extern WaveBlock* blockSlots[BlockSlotCount];
extern WaveBlock* queueHead;
extern WaveBlock* queueTail;

void OpenOutputDevice();
void CloseOutputDevice(MixSession* session);
void AllocateBlocks(platform::HWAVEOUT device);
void FreeBlocks(platform::HWAVEOUT device);

WaveBlock* TakeFreeBlock();
void ReleaseBlock(WaveBlock* block);
void AppendBlock(WaveBlock* block);
void UnlinkBlock(WaveBlock* block);
void DrainDeviceQueue();

// Mixes and writes free blocks as long as there is something to play.
void FillFreeBlocks();
void ServiceOutput();
platform::LRESULT CallbackWindowProc(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                     platform::LPARAM lParam);

int32_t CurrentPlayPosition(platform::HWAVEOUT device, uint8_t useDevice);
void RebasePosition(int32_t position);
// Both clocks read distance bytes less from now on; distance is a whole number of seconds.
void MoveClockBack(int32_t distance);
void ResetDevice(platform::HWAVEOUT device);
void RebaseIfIdle();

}  // namespace sonomerge
