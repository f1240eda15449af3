#include "mixer_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "checked_value.h"
#include "platform/sdl_audio.h"
#include "mixing.h"
#include "sonomerge/error.h"

namespace sonomerge {
namespace {

// The keys a Mixer reads: nothing when it reads no INI or the key is missing.
class MixerIni {
public:
    MixerIni(const MixSession& session, IniUse use) : device_(session.deviceName), reads_(use == IniUse::Checked) {}

    // From the device's section, else from [default].
    std::optional<IniValue> DeviceKey(const char* key) const {
        if (auto value = Key(device_, key)) return value;
        return Key("default", key);
    }

    std::optional<IniValue> Key(const std::string& section, const char* key) const {
        if (!reads_) return std::nullopt;
        return ReadCheckedIniKey(section, key);
    }

private:
    std::string device_;
    bool reads_;
};

std::optional<int32_t> Checked(const std::optional<IniValue>& ini, const SettingRange& range) {
    if (!ini) return std::nullopt;
    return CheckedValue(range, ini->value, ini->from, ini->text);
}

// The option's value, else the INI's, each checked against the range; nothing when neither is set.
std::optional<int32_t> Chosen(const std::optional<int>& option, const std::optional<IniValue>& ini,
                              const SettingRange& range) {
    if (option) return CheckedValue(range, *option, FromOptions);
    return Checked(ini, range);
}

int32_t DefaultBlockLength(const MixSession& session) {
    const int32_t units = std::max<int32_t>(1, int32_t(session.format.avgBytesPerSec / 11025));
    return std::min(units * MixerBlockLengthPerUnitRate, BlockSampleCapacity);
}

}  // namespace

std::optional<IniValue> ReadCheckedIniKey(const std::string& section, const char* key) {
    std::optional<std::string> text = ReadProfileIntText(section.c_str(), key);
    if (!text) return std::nullopt;
    const bool negative = text->front() == '-';
    const char* digits = text->data() + (text->front() == '+' || negative ? 1 : 0);
    // The digits as a magnitude, negated after: the least int64 has none of its own.
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits, text->data() + text->size(), magnitude);
    constexpr uint64_t Most = uint64_t(INT64_MAX);
    if (error == std::errc::result_out_of_range || magnitude > Most) magnitude = Most;
    const int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return IniValue{value, std::move(*text), FromIni(section, key)};
}

std::optional<int32_t> MixerRateCode(const MixSession& session, IniUse use) {
    const std::optional<IniValue> code = MixerIni(session, use).DeviceKey("SamplesPerSec");
    if (code && code->value != 11 && code->value != 22 && code->value != 44)
        throw Error(Errc::InvalidArgument, "rate code " + code->text + " is not 11, 22 or 44 (" + code->from + ")");
    return code ? std::optional(int32_t(code->value)) : std::nullopt;
}

void ApplyMixerSettings(MixSession& session, const SessionOverrides& overrides) {
    const MixerIni ini(session, overrides.ini);
    session.blockCount =
        Chosen(overrides.blockCount, ini.DeviceKey("WaveBlocks"), BlockCountRange).value_or(MixerBlockCount);
    // WaveBlockLen=0 lets the Mixer choose, as it lets the classic session.
    std::optional<IniValue> iniLength = ini.DeviceKey("WaveBlockLen");
    if (iniLength && iniLength->value == 0) iniLength.reset();
    session.blockLength =
        Chosen(overrides.blockLength, iniLength, BlockLengthRange).value_or(DefaultBlockLength(session));

    const bool defer = overrides.remix ? *overrides.remix == RemixStrategyKind::Defer
                                       : Checked(ini.DeviceKey("Remix"), RemixCodeRange) == 2;
    session.remix = defer ? RemixDefer : RemixRewind;
    const bool devicePositions = overrides.positions ? *overrides.positions == PositionSource::Device
                                                     : Checked(ini.DeviceKey("GoodWavePos"), PositionsCodeRange) == 1;
    session.goodWavePos = devicePositions ? 1 : 0;
    const int32_t bufferMs = Chosen(overrides.deviceBufferMs, ini.Key("general", "DeviceBufferMs"), DeviceBufferRange)
                                 .value_or(int32_t(platform::kDefaultSdlBufferTime.count()));
    // A session on a driver of its own has no SDL device to set up.
    if (!overrides.driver) platform::setSdlBufferTime(std::chrono::milliseconds(bufferMs));
}

}  // namespace sonomerge
