#pragma once
// What a Mixer's session settles on beyond its device and output format: its blocks, positions,
// re-mix strategy and device buffer. Each comes from the Mixer's options, else (when the Mixer
// reads it) from SONOMERGE.INI, checked key by key, else from the Mixer's own defaults, which
// let a play be heard at once.

#include <cstdint>
#include <optional>
#include <string>

#include "session.h"

namespace sonomerge {

inline constexpr int32_t MixerBlockCount = 4;
// Bytes of a block per 11,025 bytes a second: about 46 ms, whatever the format.
inline constexpr int32_t MixerBlockLengthPerUnitRate = 512;

// A key of SONOMERGE.INI as a Mixer reads it: its whole integer (one beyond 64 bits held at the
// end of their range, which no setting reaches), as written, and where it came from, for a
// message; nothing when the key is missing or does not start with a number.
struct IniValue {
    int64_t value;
    std::string text;
    std::string from;  // the file, section and key
};
std::optional<IniValue> ReadCheckedIniKey(const std::string& section, const char* key);

// The rate code (11, 22 or 44) of SONOMERGE.INI's SamplesPerSec for a Mixer that reads it;
// nothing when it does not or the key is missing. Another code raises InvalidArgument.
std::optional<int32_t> MixerRateCode(const MixSession& session, IniUse use);

// Sets blockCount, blockLength (not yet cut to whole frames), goodWavePos, remix and the device
// buffer of the session, whose device name and format are known. Raises InvalidArgument for a
// value out of range in the INI.
void ApplyMixerSettings(MixSession& session, const SessionOverrides& overrides);

}  // namespace sonomerge
