#pragma once
// What a Mixer's session settles on beyond its device and output format: its blocks, positions,
// re-mix strategy and device buffer. Each comes from the Mixer's options, else (when the Mixer
// reads it) from SONOMERGE.INI, checked key by key, else from the Mixer's own defaults, which
// let a play be heard at once.

#include <optional>

#include "session.h"

namespace sonomerge {

inline constexpr int32_t MixerBlockCount = 4;
// Bytes of a block per 11,025 bytes a second: about 46 ms, whatever the format.
inline constexpr int32_t MixerBlockLengthPerUnitRate = 512;

// The rate code (11, 22 or 44) of SONOMERGE.INI's SamplesPerSec for a Mixer that reads it;
// nothing when it does not or the key is missing. Another code raises InvalidArgument.
std::optional<int32_t> MixerRateCode(const MixSession& session, IniUse use);

// Sets blockCount, blockLength (not yet cut to whole frames), goodWavePos, remix and the device
// buffer of the session, whose device name and format are known. Raises InvalidArgument for a
// value out of range in the INI.
void ApplyMixerSettings(MixSession& session, const SessionOverrides& overrides);

}  // namespace sonomerge
