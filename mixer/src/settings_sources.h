#pragma once
// What both kinds of settings read besides their caller's choices: SONOMERGE.INI, and the driver's
// devices with what they can do.

#include <cstdint>
#include <optional>
#include <string>

namespace sonomerge {
namespace platform {
class WaveDriver;
}

// A key of SONOMERGE.INI; defaultValue when the file, the section or the key is missing.
int32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue);
// The same key's integer as written, every digit of it; nothing where ReadProfileInt gives the default.
std::optional<std::string> ReadProfileIntText(const char* section, const char* key);

// The driver's device count; raises "No wave output devices available" for none.
uint32_t CountDevices(platform::WaveDriver& driver);

struct ProbedDevice {
    std::string name;       // its product name, "Unknown Device" for one that does not answer
    uint16_t channels = 0;  // what it can play
};
// Raises DeviceRefused for a synchronous device.
ProbedDevice ProbeDevice(platform::WaveDriver& driver, int32_t deviceId);
// Raises DeviceRefused for a device that SONOMERGE.INI's [not compatible] section names.
[[noreturn]] void RefuseIncompatible(const std::string& productName);

// The samples a second of a rate code: 22 and 44, else 11 (11,025).
uint32_t SamplesPerSecondOf(int32_t rateCode);
bool IsRateCode(int32_t code);

}  // namespace sonomerge
