#pragma once
// The one session of the process and the routines every entry shares.

#include <cstdint>

#include "session_record.h"

namespace sonomerge {

constexpr const char* CallbackClassName = "Sonomerge32";
constexpr int32_t BlockSampleCapacity = 4096;

// The session the internal routines work on; null while none exists.
extern MixSession* currentSession;

// The record behind a live handle; raises "Invalid Session handle" for anything else.
MixSession* CheckSession(hMixSession session);
void PrepareUnit();
int32_t ChooseBlockLength(int32_t defaultLength, const platform::WaveFormat& format);

}  // namespace sonomerge
