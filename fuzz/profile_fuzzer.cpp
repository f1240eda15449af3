// SONOMERGE.INI as anyone may write it: the private-profile reader, then a session started
// and ended on the values it gives.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/offline_audio.h"
#include "platform/profile.h"
#include "sonomerge/sonomerge.h"
#include "tests/support/temp_folder.h"

namespace platform = sonomerge::platform;

namespace {

// Set once in LLVMFuzzerInitialize, then rewritten for each input: "wb" truncates, so a short
// input keeps no tail of a longer one.
std::string profilePath;

void WriteProfile(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(profilePath.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Static, because the folder must outlive this call: every later input writes its profile
    // there.
    static const testing_support::TempFolder configHome;  // removed when the fuzzer ends
    setenv("XDG_CONFIG_HOME", configHome.path().c_str(), 1);
    profilePath = (configHome.path() / "SONOMERGE.INI").string();
    platform::offline::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteProfile(data, size);
    // The values are discarded, as only the parsing is exercised; a key absent from the file
    // yields the default, 7.
    for (const char* key : {"Remix", "GoodWavePos", "WaveBlocks", "WaveBlockLen", "SamplesPerSec"})
        platform::GetPrivateProfileInt("default", key, 7, profilePath.c_str());
    platform::GetPrivateProfileInt("general", "WaveOutDevice", 0, "SONOMERGE.INI");
    try {
        // Ended at once, so no session carries over to the next input. A raised ESonomergeError is
        // an accepted outcome; another exception type would escape and stop the fuzzer.
        sonomerge::SonomergeEndSession(sonomerge::SonomergeInitDefault());
    } catch (const sonomerge::ESonomergeError&) {}
    return 0;
}
