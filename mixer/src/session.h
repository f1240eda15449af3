#pragma once
// Creating and ending a session, and what it has settled on.

#include <cstdint>
#include <optional>
#include <string>

#include "session_record.h"
#include "sonomerge/settings.h"

namespace sonomerge {

constexpr const char* CallbackClassName = "Sonomerge32";

// How a session reads SONOMERGE.INI for what its caller left unset.
enum class IniUse {
    Classic,  // every key, each value clamped or falling back as the classic session has it
    Checked,  // every key; a value out of range raises InvalidArgument naming the key
    Ignored,  // none: the Mixer's own defaults
};

// Choices a caller may make beyond SessionConfig; what is left unset SONOMERGE.INI decides, or
// with IniUse::Ignored the Mixer's defaults. Only a Mixer makes them; each is checked.
struct SessionOverrides {
    std::optional<int32_t> deviceId;        // a number below the device count, or WAVE_MAPPER
    std::optional<std::string> deviceName;  // the device whose product name this is
    std::optional<int32_t> blockCount;      // 2..6
    std::optional<int32_t> blockLength;     // 512..4,096
    std::optional<uint32_t> samplesPerSec;  // any rate the device takes; before the rate code
    uint16_t bitsPerSample = 8;             // 8: unsigned samples, 16: signed ones
    std::optional<RemixStrategyKind> remix;
    std::optional<PositionSource> positions;
    std::optional<int32_t> deviceBufferMs;  // 5..500
    IniUse ini = IniUse::Classic;

    // A driver of the caller's own; else the active one.
    platform::WaveDriver* driver = nullptr;
};

// A new session on the active driver, from config (null, or one whose size is 10), the overrides,
// SONOMERGE.INI and the device's capabilities; EndSession frees it. Raises what SonomergeInit
// raises but "Session already initialized", and "No wave output device #N" or "No wave output
// device named NAME" for a device not there.
MixSession* StartSession(const SessionConfig* config, const SessionOverrides& overrides);
// Releases the device, closes every channel and frees the session.
void EndSession(MixSession* session);
SessionSettings SettingsOf(const MixSession& session);

int32_t ChooseBlockLength(const MixSession& session, int32_t defaultLength);
// A key of SONOMERGE.INI; defaultValue when the file, the section or the key is missing.
int32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue);
// The same key's integer as written, every digit of it; nothing where ReadProfileInt gives the default.
std::optional<std::string> ReadProfileIntText(const char* section, const char* key);

}  // namespace sonomerge
