/*
 * Builds the output listing by asking the SDL wave driver about each device number below its
 * count. The number printed is the device id the driver was asked with.
 */
#include "output_list.h"

#include "platform/sdl_wave_driver.h"
#include "platform/wave_out.h"

namespace sonomerge::tools {

std::string OutputList() {
    std::string list;
    platform::WaveDriver& driver = platform::sdlWaveDriver();
    const uint32_t count = platform::waveOutGetNumDevs(driver);
    for (uint32_t id = 0; id < count; ++id) {
        const int deviceId = static_cast<int>(id);
        platform::WaveOutCaps caps;
        // A device whose capabilities cannot be read is left out without renumbering the rest: if
        // 1 of 0, 1 and 2 fails, the list shows 0 and 2.
        if (platform::waveOutGetDevCaps(driver, deviceId, &caps) != platform::MMSYSERR_NOERROR) continue;
        list += std::to_string(id) + ": " + caps.productName + ", " + std::to_string(caps.channels) +
                (caps.channels == 1 ? " channel" : " channels");
        if (platform::waveOutGetOutputName(driver, deviceId).empty()) list += " (default output)";
        list += '\n';
    }
    return list;
}

}  // namespace sonomerge::tools
