#include "mixer_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "checked_value.h"
#include "settings_sources.h"
#include "sonomerge/error.h"

namespace sonomerge {
namespace {

// The rates a Mixer plays at; the classic entries keep their three rate codes.
constexpr uint32_t LowestRate = 11025;
constexpr uint32_t HighestRate = 48000;

std::optional<uint32_t> CheckedRate(const std::optional<uint32_t>& rate) {
    if (rate && (*rate < LowestRate || *rate > HighestRate))
        throw Error(Errc::InvalidArgument, "Unsupported output rate " + std::to_string(*rate) + ": a Mixer plays at " +
                                               std::to_string(LowestRate) + " to " + std::to_string(HighestRate) +
                                               " samples a second");
    return rate;
}

uint16_t CheckedBits(int bits) {
    if (bits != 8 && bits != 16)
        throw Error(Errc::InvalidArgument,
                    "Unsupported output sample size of " + std::to_string(bits) + " bits: a Mixer writes 8 or 16");
    return uint16_t(bits);
}

// A key of SONOMERGE.INI as a Mixer reads it: its whole integer (one beyond 64 bits held at the
// end of their range, which no setting reaches), as written, and where it came from, for a
// message; nothing when the key is missing or does not start with a number.
struct IniValue {
    int64_t value;
    std::string text;
    std::string from;  // the file, section and key
};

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

// The keys a Mixer reads: nothing when it reads no INI or the key is missing.
class MixerIni {
public:
    MixerIni(std::string device, bool reads) : device_(std::move(device)), reads_(reads) {}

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

int32_t ChosenDevice(platform::WaveDriver& driver, const MixerOptions& options, uint32_t deviceCount) {
    if (options.outputName) {
        for (uint32_t id = 0; id < deviceCount; ++id) {
            platform::WaveOutCaps caps;
            if (platform::waveOutGetDevCaps(driver, int(id), &caps) == platform::MMSYSERR_NOERROR &&
                *options.outputName == caps.productName)
                return int32_t(id);
        }
        throw Error(Errc::NoDevice, "No wave output device named " + *options.outputName);
    }
    const SettingRange devices{"output", platform::WAVE_MAPPER, int64_t(deviceCount) - 1};
    if (options.output) return CheckedValue(devices, *options.output, FromOptions);
    if (!options.readIni) return 0;
    const std::optional<IniValue> fromIni = ReadCheckedIniKey("general", "WaveOutDevice");
    return fromIni ? CheckedValue(devices, fromIni->value, fromIni->from, fromIni->text) : 0;
}

// Whether SONOMERGE.INI lists the device as not compatible: any value but 0, read whole.
bool RefusedByIni(const std::string& productName) {
    const std::optional<IniValue> listed = ReadCheckedIniKey("not compatible", productName.c_str());
    return listed && listed->value != 0;
}

// The rate code (11, 22 or 44) of SamplesPerSec; nothing when the INI is not read or the key is
// missing. Another code raises InvalidArgument.
std::optional<int32_t> RateCode(const MixerIni& ini) {
    const std::optional<IniValue> code = ini.DeviceKey("SamplesPerSec");
    if (code && code->value != 11 && code->value != 22 && code->value != 44)
        throw Error(Errc::InvalidArgument, "rate code " + code->text + " is not 11, 22 or 44 (" + code->from + ")");
    return code ? std::optional(int32_t(code->value)) : std::nullopt;
}

// The device buffer that each callback fills: the Mixer's latency. Its frames are the power of
// two nearest the time at the rate; one that would last less than the shortest time allowed is
// raised to the next power of two, by the least time that rounds there.
std::chrono::milliseconds ChosenDeviceBuffer(const MixerOptions& options, const MixerIni& ini, uint32_t rate) {
    std::chrono::milliseconds time(
        Chosen(options.deviceBufferMs, ini.Key("general", "DeviceBufferMs"), DeviceBufferRange)
            .value_or(int32_t(platform::kDefaultSdlBufferTime.count())));
    const auto lasts = [rate](std::chrono::milliseconds asked) {
        return int64_t(platform::sdlBufferFrames(int(rate), asked)) * 1000 / rate;
    };
    while (lasts(time) < DeviceBufferRange.low) ++time;
    return time;
}

}  // namespace

EngineSettings MixerSettings(const MixerOptions& options, platform::WaveDriver& driver) {
    const std::optional<uint32_t> rate = CheckedRate(options.rate);
    const uint16_t bits = CheckedBits(options.bits);
    EngineSettings settings;
    settings.output = OutputPath::Callback;
    settings.noDevice = options.offline;
    settings.driver = &driver;
    settings.log = options.readIni && ReadProfileInt("general", "debug", 0) != 0;
    settings.deviceId = ChosenDevice(driver, options, CountDevices(driver));
    const ProbedDevice device = ProbeDevice(driver, settings.deviceId);
    if (options.readIni && RefusedByIni(device.name)) RefuseIncompatible(device.name);
    settings.deviceName = device.name;
    const MixerIni ini(device.name, options.readIni);
    const bool stereo = options.stereo && device.channels > 1;
    const uint32_t samplesPerSec = rate ? *rate : SamplesPerSecondOf(RateCode(ini).value_or(11));
    settings.format = platform::PcmFormat(stereo ? 2 : 1, samplesPerSec, bits);
    settings.deviceBuffer = ChosenDeviceBuffer(options, ini, samplesPerSec);
    settings.ramp = std::chrono::milliseconds(
        Chosen(options.rampMs, ini.Key("general", "RampMs"), RampRange).value_or(DefaultRampMs));
    settings.loadRules = {.exactRates = !options.wholeFactorRates};
    settings.lastFrameHeard = true;
    settings.channelCount = options.channelCount;
    settings.playCount = options.maxPlays;
    return settings;
}

}  // namespace sonomerge
