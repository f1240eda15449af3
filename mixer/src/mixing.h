#pragma once
// Filling output blocks from the queued plays, retiring finished plays, re-mixing.

#include <cstdint>

#include "device.h"

namespace sonomerge {

// Mixes the block from mixPosition on and, with write, queues and writes it. False when
// block is null or nothing is left to play (a taken block is then handed back when writing).
bool MixNextBlock(WaveBlock* block, bool write);
void WriteBlock(WaveBlock* block);
void RetireFinishedPlays();
// Every queued play as if heard to its end, announced as such: for a device that lost them.
void RetireEveryPlay();
void RemixRewind(int32_t startPosition, PlayNode* node);
void RemixDefer(int32_t startPosition, PlayNode* node);

}  // namespace sonomerge
