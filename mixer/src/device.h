#pragma once
// The output device of a session: its blocks, its queue, its clock, and taking and releasing it.

#include <cstdint>

#include "session.h"
#include "session_record.h"

namespace sonomerge {

// The callback window's message that tells finished plays with a token are waiting.
constexpr uint32_t FinishedPlaysWaiting = 0x0401;

void OpenOutputDevice(MixSession& session);
void CloseOutputDevice(MixSession& session);
void AllocateBlocks(MixSession& session);
void FreeBlocks(MixSession& session);

WaveBlock* TakeFreeBlock(MixSession& session);
void ReleaseBlock(WaveBlock* block);
void AppendBlock(MixSession& session, WaveBlock* block);
void UnlinkBlock(MixSession& session, WaveBlock* block);
void DrainDeviceQueue(MixSession& session);

// Mixes and writes free blocks as long as there is something to play.
void FillFreeBlocks(MixSession& session);
void ServiceOutput(MixSession& session);
platform::LRESULT CallbackWindowProc(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                     platform::LPARAM lParam);

int32_t CurrentPlayPosition(const MixSession& session, uint8_t useDevice);
void RebasePosition(MixSession& session, int32_t position);
// Both clocks read distance bytes less from now on; distance is a whole number of seconds.
void MoveClockBack(MixSession& session, int32_t distance);
void ResetDevice(MixSession& session);
void RebaseIfIdle(MixSession& session);

}  // namespace sonomerge
