#pragma once
// Filling output blocks from the queued plays, retiring finished plays, re-mixing.

#include <cstdint>

#include "device.h"

namespace sonomerge {

// Mixes the block from mixPosition on and, with write, queues and writes it. False when
// block is null or nothing is left to play (a taken block is then handed back when writing).
bool MixNextBlock(MixSession& session, WaveBlock* block, bool write);
void WriteBlock(MixSession& session, WaveBlock* block);
// Takes off every play heard to its end; its notice goes to its notify window and, for a play
// with a token, to session.finished.
void RetireFinishedPlays(MixSession& session);
// Every queued play as if heard to its end, announced as such: for a device that lost them.
void RetireEveryPlay(MixSession& session);
void RemixRewind(MixSession& session, int32_t startPosition, PlayNode* node);
void RemixDefer(MixSession& session, int32_t startPosition, PlayNode* node);

}  // namespace sonomerge
