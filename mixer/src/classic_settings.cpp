#include "classic_settings.h"

#include <algorithm>

#include "block_ring.h"
#include "settings_sources.h"

namespace sonomerge {
namespace {

struct DefaultSettings {
    int32_t remix;
    int32_t goodWavePos;
    int32_t waveBlocks;
    int32_t waveBlockLen;
};

DefaultSettings ReadDefaultSettings() {
    return {ReadProfileInt("default", "Remix", 1), ReadProfileInt("default", "GoodWavePos", 0),
            ReadProfileInt("default", "WaveBlocks", 3), ReadProfileInt("default", "WaveBlockLen", 0) & 0xFFFC};
}

int32_t ChosenDevice(uint32_t deviceCount) {
    const int32_t fromIni = ReadProfileInt("general", "WaveOutDevice", 0);
    return int64_t(fromIni) >= int64_t(deviceCount) ? platform::WAVE_MAPPER : fromIni;
}

// Blocks, positions, re-mixing and the device buffer as the classic session reads them: every
// value from the INI, clamped or falling back.
void ReadClassicSettings(EngineSettings& settings) {
    const DefaultSettings defaults = ReadDefaultSettings();
    const char* device = settings.deviceName.c_str();
    settings.remix =
        ReadProfileInt(device, "Remix", defaults.remix) == 2 ? RemixStrategyKind::Defer : RemixStrategyKind::Rewind;
    // Read as the byte it always was: only 1 (or a value whose low byte is 1) means the device.
    settings.positions = uint8_t(ReadProfileInt(device, "GoodWavePos", defaults.goodWavePos)) == 1
                             ? PositionSource::Device
                             : PositionSource::Timer;
    settings.blockCount = std::clamp(ReadProfileInt(device, "WaveBlocks", defaults.waveBlocks), 2, 6);
    settings.blockLength = ChooseBlockLength(settings.deviceName, settings.format, defaults.waveBlockLen);
    settings.deviceBuffer = std::chrono::milliseconds(
        ReadProfileInt("general", "DeviceBufferMs", int32_t(platform::kDefaultSdlBufferTime.count())));
}

}  // namespace

int32_t ChooseBlockLength(const std::string& deviceName, const platform::WaveFormat& format, int32_t defaultLength) {
    const int32_t deviceLength = ReadProfileInt(deviceName.c_str(), "WaveBlockLen", 0);
    if (deviceLength != 0) return std::clamp(deviceLength, 512, BlockSampleCapacity);
    if (defaultLength != 0) return std::clamp(defaultLength, 512, BlockSampleCapacity);
    // 44,100 samples per second would want 8,192: a block holds no more than its buffer.
    return std::min<int32_t>(int32_t(format.samplesPerSec / 11025) * 2048, BlockSampleCapacity);
}

EngineSettings ClassicSettings(const SessionConfig* config, platform::WaveDriver& driver) {
    EngineSettings settings;
    settings.driver = &driver;
    settings.log = ReadProfileInt("general", "debug", 0) != 0;
    if (config && config->size != 10) config = nullptr;
    settings.deviceId = ChosenDevice(CountDevices(driver));
    const ProbedDevice device = ProbeDevice(driver, settings.deviceId);
    if (ReadProfileInt("not compatible", device.name.c_str(), 0) != 0) RefuseIncompatible(device.name);
    settings.deviceName = device.name;
    const bool stereo = config && (config->flags & ConfigChannels) && config->channelCount > 1 && device.channels > 1;
    int32_t rateCode =
        ReadProfileInt(device.name.c_str(), "SamplesPerSec", ReadProfileInt("default", "SamplesPerSec", 11));
    if (config && (config->flags & ConfigRate) && IsRateCode(config->rateCode)) rateCode = config->rateCode;
    settings.format = platform::PcmFormat(stereo ? 2 : 1, SamplesPerSecondOf(rateCode), 8);
    ReadClassicSettings(settings);
    // A block of part of a frame would start the next one between the bytes of a frame.
    settings.blockLength -= settings.blockLength % settings.format.blockAlign;
    return settings;
}

}  // namespace sonomerge
