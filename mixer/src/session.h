#pragma once
// The one session of the process and the routines every entry shares.

#include <cstdint>
#include <optional>
#include <string>

#include "session_record.h"

namespace sonomerge {

constexpr const char* CallbackClassName = "Sonomerge32";
constexpr int32_t BlockSampleCapacity = 4096;

// The session the internal routines work on; null while none exists.
extern MixSession* currentSession;

// Choices a caller may make beyond SessionConfig; what is left unset SONOMERGE.INI decides.
struct SessionOverrides {
    std::optional<int32_t> deviceId;        // a number below the device count, or WAVE_MAPPER
    std::optional<std::string> deviceName;  // the device whose product name this is
    std::optional<int32_t> blockCount;      // clamped 2..6 as the INI value is
    std::optional<int32_t> blockLength;     // clamped 512..4,096 as the INI value is
};

// SonomergeInit with the overrides applied. Raises what SonomergeInit raises, and
// "No wave output device #N" or "No wave output device named NAME" for a device not there.
hMixSession StartSession(const SessionConfig* config, const SessionOverrides& overrides);

// The record behind a live handle; raises "Invalid Session handle" for anything else.
MixSession* CheckSession(hMixSession session);
void PrepareUnit();
int32_t ChooseBlockLength(int32_t defaultLength, const platform::WaveFormat& format);

}  // namespace sonomerge
