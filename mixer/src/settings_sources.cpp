/*
 * Fetches integer settings from one INI file, turns the wave driver's answers about its devices
 * into plain values or a raised Error, and maps rate codes to sample rates, keeping no state
 * between calls.
 */
#include "settings_sources.h"

#include <cstring>

#include "platform/profile.h"
#include "platform/wave_driver.h"
#include "sonomerge/error.h"

namespace sonomerge {

namespace {

constexpr const char* IniFileName = "SONOMERGE.INI";

}  // namespace

int32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue) {
    return platform::GetPrivateProfileInt(section, key, defaultValue, IniFileName);
}

std::optional<std::string> ReadProfileIntText(const char* section, const char* key) {
    return platform::GetPrivateProfileIntText(section, key, IniFileName);
}

uint32_t CountDevices(platform::WaveDriver& driver) {
    const uint32_t count = platform::waveOutGetNumDevs(driver);
    // Callers therefore get at least 1, so count - 1 cannot wrap around.
    if (count == 0) throw Error(Errc::NoDevice, "No wave output devices available");
    return count;
}

ProbedDevice ProbeDevice(platform::WaveDriver& driver, int32_t deviceId) {
    platform::WaveOutCaps caps;
    if (platform::waveOutGetDevCaps(driver, deviceId, &caps) != platform::MMSYSERR_NOERROR) {
        // Drops whatever the failed query may have written, so the checks below see the struct's
        // defaults.
        caps = platform::WaveOutCaps{};
        std::strcpy(caps.productName, "Unknown Device");
    }
    // A name filling the whole array would otherwise have no terminator, and building the string
    // would read past it.
    caps.productName[sizeof caps.productName - 1] = '\0';
    const std::string productName = caps.productName;
    if (caps.support & platform::WAVECAPS_SYNC)
        throw Error(Errc::DeviceRefused,
                    productName +
                        " is a syncronous (blocking) wave output device.  This will not permit audio to "
                        "play while other applications are running");
    return {productName, caps.channels};
}

// Does no lookup itself: the caller decides, and control never comes back.
void RefuseIncompatible(const std::string& productName) {
    throw Error(Errc::DeviceRefused, productName + " is not compatible with the realtime sonomerger");
}

uint32_t SamplesPerSecondOf(int32_t rateCode) {
    switch (rateCode) {
        case 22:
            return 22050;
        case 44:
            return 44100;
        // Code 11 lands here, but so does an unknown one such as 8, without an error; IsRateCode
        // tells them apart.
        default:
            return 11025;
    }
}

bool IsRateCode(int32_t code) { return code == 11 || code == 22 || code == 44; }

}  // namespace sonomerge
