#include "session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "checked_value.h"
#include "device.h"
#include "engine.h"
#include "messages.h"
#include "mixer_settings.h"
#include "mixing.h"
#include "platform/profile.h"
#include "platform/sdl_audio.h"
#include "platform/wave_driver.h"
#include "sonomerge/sonomerge.h"

namespace sonomerge {

constexpr const char* IniFileName = "SONOMERGE.INI";

int32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue) {
    return platform::GetPrivateProfileInt(section, key, defaultValue, IniFileName);
}

std::optional<std::string> ReadProfileIntText(const char* section, const char* key) {
    return platform::GetPrivateProfileIntText(section, key, IniFileName);
}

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

uint32_t SamplesPerSecondOf(int32_t rateCode) {
    switch (rateCode) {
        case 22:
            return 22050;
        case 44:
            return 44100;
        default:
            return 11025;
    }
}

bool IsRateCode(uint16_t code) { return code == 11 || code == 22 || code == 44; }

void SetOutputFormat(MixSession& session, uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample = 8) {
    session.format = platform::PcmFormat(channels, samplesPerSec, bitsPerSample);
}

void LogSession(const MixSession& session) {
    std::fprintf(stderr, "sonomerge: device %d \"%s\", %u x %u bit, %u Hz, %d blocks of %d bytes, %s positions, %s\n",
                 session.deviceId, session.deviceName, unsigned(session.format.channels),
                 unsigned(session.format.bitsPerSample), unsigned(session.format.samplesPerSec), session.blockCount,
                 session.blockLength, session.goodWavePos == 1 ? "device" : "timer",
                 session.remix == RemixDefer ? "defer" : "rewind");
}

int32_t ChosenDevice(platform::WaveDriver& driver, const SessionOverrides& overrides, uint32_t deviceCount) {
    if (overrides.deviceName) {
        for (uint32_t id = 0; id < deviceCount; ++id) {
            platform::WaveOutCaps caps;
            if (platform::waveOutGetDevCaps(driver, int(id), &caps) == platform::MMSYSERR_NOERROR &&
                *overrides.deviceName == caps.productName)
                return int32_t(id);
        }
        throw Error(Errc::NoDevice, "No wave output device named " + *overrides.deviceName);
    }
    const SettingRange devices{"output", platform::WAVE_MAPPER, int64_t(deviceCount) - 1};
    if (overrides.deviceId) return CheckedValue(devices, *overrides.deviceId, FromOptions);
    if (overrides.ini == IniUse::Ignored) return 0;
    if (overrides.ini == IniUse::Checked) {
        const std::optional<IniValue> fromIni = ReadCheckedIniKey("general", "WaveOutDevice");
        return fromIni ? CheckedValue(devices, fromIni->value, fromIni->from, fromIni->text) : 0;
    }
    const int32_t fromIni = ReadProfileInt("general", "WaveOutDevice", 0);
    return int64_t(fromIni) >= int64_t(deviceCount) ? platform::WAVE_MAPPER : fromIni;
}

// Whether SONOMERGE.INI lists the device as not compatible: any value but 0, read whole by a Mixer.
bool RefusedByIni(const std::string& productName, IniUse use) {
    if (use == IniUse::Checked) {
        const std::optional<IniValue> listed = ReadCheckedIniKey("not compatible", productName.c_str());
        return listed && listed->value != 0;
    }
    return ReadProfileInt("not compatible", productName.c_str(), 0) != 0;
}

// Blocks, positions and re-mixing as the classic session reads them: every value from the
// INI, clamped or falling back.
void ReadClassicSettings(MixSession& session) {
    const DefaultSettings defaults = ReadDefaultSettings();
    const char* device = session.deviceName;
    session.remix = ReadProfileInt(device, "Remix", defaults.remix) == 2 ? RemixDefer : RemixRewind;
    session.goodWavePos = uint8_t(ReadProfileInt(device, "GoodWavePos", defaults.goodWavePos));
    session.blockCount = std::clamp(ReadProfileInt(device, "WaveBlocks", defaults.waveBlocks), 2, 6);
    session.blockLength = ChooseBlockLength(session, defaults.waveBlockLen);
    platform::setSdlBufferTime(std::chrono::milliseconds(
        ReadProfileInt("general", "DeviceBufferMs", int32_t(platform::kDefaultSdlBufferTime.count()))));
}

// The callback window class is the process's; registering it again is no failure.
void RegisterCallbackClass() {
    if (!platform::RegisterClass({CallbackClassName, CallbackWindowProc})) {
        const uint32_t error = platform::GetLastError();
        if (error != platform::ERROR_CLASS_ALREADY_EXISTS && error != 0)
            throw Error(Errc::Platform, "Error registering class #" + std::to_string(error));
    }
}

struct SessionDeleter {
    void operator()(MixSession* session) const {
        session->tag = session->tailTag = 0;
        delete session;
    }
};

}  // namespace

int32_t ChooseBlockLength(const MixSession& session, int32_t defaultLength) {
    const int32_t deviceLength = ReadProfileInt(session.deviceName, "WaveBlockLen", 0);
    if (deviceLength != 0) return std::clamp(deviceLength, 512, BlockSampleCapacity);
    if (defaultLength != 0) return std::clamp(defaultLength, 512, BlockSampleCapacity);
    // 44,100 samples per second would want 8,192: a block holds no more than its buffer.
    return std::min<int32_t>(int32_t(session.format.samplesPerSec / 11025) * 2048, BlockSampleCapacity);
}

MixSession* StartSession(const SessionConfig* config, const SessionOverrides& overrides) {
    const bool readsIni = overrides.ini != IniUse::Ignored;
    const bool debugEnabled = readsIni && ReadProfileInt("general", "debug", 0) != 0;
    RegisterCallbackClass();
    if (config && config->size != 10) config = nullptr;
    platform::WaveDriver& driver = overrides.driver ? *overrides.driver : platform::activeWaveDriver();
    const uint32_t deviceCount = platform::waveOutGetNumDevs(driver);
    if (deviceCount == 0) throw Error(Errc::NoDevice, "No wave output devices available");
    const int32_t chosenDevice = ChosenDevice(driver, overrides, deviceCount);

    std::unique_ptr<MixSession, SessionDeleter> session(new (std::nothrow) MixSession{});
    if (!session) throw Error(Errc::OutOfMemory, messages::OutOfMemory);
    session->tag = session->tailTag = SessionTag;
    session->driver = &driver;
    std::fill(std::begin(session->channels), std::end(session->channels), ClosedChannel());
    SetOutputFormat(*session, 1, 11025);
    session->deviceId = chosenDevice;

    platform::WaveOutCaps caps;
    if (platform::waveOutGetDevCaps(driver, session->deviceId, &caps) != platform::MMSYSERR_NOERROR) {
        caps = platform::WaveOutCaps{};
        std::strcpy(caps.productName, "Unknown Device");
    }
    caps.productName[sizeof caps.productName - 1] = '\0';
    const std::string productName = caps.productName;
    if (caps.support & platform::WAVECAPS_SYNC)
        throw Error(Errc::DeviceRefused,
                    productName +
                        " is a syncronous (blocking) wave output device.  This will not permit audio to "
                        "play while other applications are running");
    if (readsIni && RefusedByIni(productName, overrides.ini))
        throw Error(Errc::DeviceRefused, productName + " is not compatible with the realtime sonomerger");

    std::strcpy(session->deviceName, productName.c_str());
    const char* device = session->deviceName;
    const bool stereo = config && (config->flags & ConfigChannels) && config->channelCount > 1 && caps.channels > 1;
    int32_t rateCode = 11;
    if (overrides.ini == IniUse::Classic)
        rateCode = ReadProfileInt(device, "SamplesPerSec", ReadProfileInt("default", "SamplesPerSec", 11));
    else if (!overrides.samplesPerSec)
        rateCode = MixerRateCode(*session, overrides.ini).value_or(11);
    if (config && (config->flags & ConfigRate) && IsRateCode(config->rateCode)) rateCode = config->rateCode;
    SetOutputFormat(*session, stereo ? 2 : 1, overrides.samplesPerSec.value_or(SamplesPerSecondOf(rateCode)),
                    overrides.bitsPerSample);
    if (overrides.ini == IniUse::Classic)
        ReadClassicSettings(*session);
    else
        ApplyMixerSettings(*session, overrides);
    // A block of part of a frame would start the next one between the bytes of a frame.
    session->blockLength -= session->blockLength % session->format.blockAlign;
    if (debugEnabled) LogSession(*session);
    return session.release();
}

void EndSession(MixSession* session) {
    std::unique_ptr<MixSession, SessionDeleter> ending(session);
    Activate(*session, false);
    CloseChannel(*session, 0, ChannelAll);
}

SessionSettings SettingsOf(const MixSession& session) {
    SessionSettings settings;
    settings.deviceId = session.deviceId;
    settings.deviceName = session.deviceName;
    settings.outputName = platform::waveOutGetOutputName(*session.driver, session.deviceId);
    settings.channels = session.format.channels;
    settings.samplesPerSec = session.format.samplesPerSec;
    settings.bitsPerSample = session.format.bitsPerSample;
    settings.blockLength = session.blockLength;
    settings.blockCount = session.blockCount;
    settings.positions = session.goodWavePos == 1 ? PositionSource::Device : PositionSource::Timer;
    settings.remix = session.remix == RemixDefer ? RemixStrategyKind::Defer : RemixStrategyKind::Rewind;
    return settings;
}

}  // namespace sonomerge
