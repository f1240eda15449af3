#pragma once
// SDL's audio outputs numbered as a user expects them: the desktop's default output first,
// then the others in SDL's order, the default not listed twice. Where SDL cannot name its
// default (yet), SDL's own order stands; the wave driver still opens the first output as SDL's
// default device. SDL's audio subsystem must be initialised.

#include <cstdint>
#include <string>
#include <vector>

namespace sonomerge::platform {

struct SdlOutput {
    std::string name;        // as SDL names it
    bool isDefault = false;  // opened as SDL's default device, which follows the desktop's choice
    uint16_t channels = 0;   // 0: SDL does not say
};

std::vector<SdlOutput> listSdlOutputs();

}  // namespace sonomerge::platform
