#pragma once
// The mixer's procedural entries; each takes the session handle first and checks it.

#include <cstdint>

#include "platform/resources.h"
#include "sonomerge/error.h"
#include "sonomerge/types.h"

namespace sonomerge {

// Session (every entry raises ESonomergeError on failure).
hMixSession SonomergeInit(const SessionConfig* config);
hMixSession SonomergeInitDefault();  // mono, rate from SONOMERGE.INI
void SonomergeEndSession(hMixSession session);

// Takes (on) or releases the output device.
void SonomergeActivate(hMixSession session, bool on);

// source: a file name (OpenFromFile), a resource name or MAKEINTRESOURCE number
// (OpenFromResource, in instance), or a platform::MMIOINFO* (OpenFromMemory).
MixWave* SonomergeOpenWave(hMixSession session, const void* source, platform::HINSTANCE instance, uint32_t flags);
void SonomergeFreeWave(hMixSession session, MixWave* wave);

void SonomergeOpenChannel(hMixSession session, int32_t channel, int32_t mode);
void SonomergePlay(MixPlayParams* params);
void SonomergeFlushChannel(hMixSession session, int32_t channel, uint32_t flags);
void SonomergeCloseChannel(hMixSession session, int32_t channel, uint32_t flags);

}  // namespace sonomerge
