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

// A shorter buffer than 16 ms broke up on a private PulseAudio with every core busy (docs/mixer.md).
inline constexpr SettingRange DeviceBufferRange{"deviceBufferMs", 16, 500};
inline constexpr SettingRange ChannelCountRange{"channelCount", 1, 256};
inline constexpr SettingRange MaxPlaysRange{"maxPlays", 1, 4096};
// The channels opened at the start: 0..channelCount.
inline SettingRange ChannelsRange(int channelCount) { return {"channels", 0, channelCount}; }
inline constexpr SettingRange RampRange{"rampMs", 0, 500};
inline constexpr int DefaultRampMs = 5;

inline constexpr const char* FromOptions = "MixerOptions";
// "SONOMERGE.INI [section] Key", for the message.
std::string FromIni(const std::string& section, const char* key);

// The value when it lies in the range; else raises Errc::InvalidArgument, e.g. "channels 10
// is out of range 0..8 (MixerOptions)", quoting the value as written when that is given.
int32_t CheckedValue(const SettingRange& range, int64_t value, const std::string& from,
                     const std::string& written = {});

}  // namespace sonomerge
