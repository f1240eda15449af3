#pragma once
// The ranges of a Mixer's settings, checked alike whether the program gives them in MixerOptions
// or SONOMERGE.INI does, with one message that says which setting and where it came from.

#include <cstdint>
#include <string>

namespace sonomerge {

struct SettingRange {
    const char* option;  // the MixerOptions field
    int64_t low;
    int64_t high;
};

inline constexpr SettingRange BlockCountRange{"blockCount", 2, 6};
inline constexpr SettingRange BlockLengthRange{"blockLength", 512, 4096};
inline constexpr SettingRange DeviceBufferRange{"deviceBufferMs", 5, 500};
inline constexpr SettingRange ChannelsRange{"channels", 0, 8};
inline constexpr SettingRange RampRange{"rampMs", 0, 500};
inline constexpr int DefaultRampMs = 5;
// SONOMERGE.INI's codes: Remix 1 rewind, 2 defer; GoodWavePos 0 timer, 1 device.
inline constexpr SettingRange RemixCodeRange{"remix", 1, 2};
inline constexpr SettingRange PositionsCodeRange{"positions", 0, 1};

inline constexpr const char* FromOptions = "MixerOptions";
// "SONOMERGE.INI [section] Key", for the message.
std::string FromIni(const std::string& section, const char* key);

// The value when it lies in the range; else raises Errc::InvalidArgument, e.g. "blockCount 10
// is out of range 2..6 (MixerOptions)", quoting the value as written when that is given.
int32_t CheckedValue(const SettingRange& range, int64_t value, const std::string& from,
                     const std::string& written = {});

}  // namespace sonomerge
