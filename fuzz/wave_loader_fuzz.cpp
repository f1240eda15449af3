// Loads arbitrary bytes through a memory file and converts them to the output format that
// the first byte chooses (mono or stereo, 11, 22 or 44 kHz).
#include <cstdlib>
#include <filesystem>

#include "platform/offline_audio.h"
#include "platform/riff_file.h"
#include "sonomerge/sonomerge.h"

namespace {

sonomerge::SessionConfig ConfigFor(uint8_t choice) {
    static const uint16_t rateCodes[] = {11, 22, 44};
    sonomerge::SessionConfig config;
    config.flags = sonomerge::ConfigChannels | sonomerge::ConfigRate;
    config.channelCount = (choice & 1) ? 2 : 1;
    config.rateCode = rateCodes[(choice >> 1) % 3];
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No user settings: an empty configuration folder of our own.
    const auto folder = std::filesystem::temp_directory_path() / "sonomerge-fuzz-config";
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    platform::offline::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const sonomerge::SessionConfig config = ConfigFor(data[0]);
    sonomerge::hMixSession session = sonomerge::SonomergeInit(&config);
    // An exact-size copy, so that any read beyond the image is caught.
    auto* image = static_cast<uint8_t*>(std::malloc(size - 1 ? size - 1 : 1));
    std::copy(data + 1, data + size, image);
    platform::MMIOINFO info;
    info.fccIOProc = platform::FOURCC_MEM;
    info.pchBuffer = image;
    info.cchBuffer = int32_t(size - 1);
    try {
        sonomerge::MixWave* wave = sonomerge::SonomergeOpenWave(session, &info, nullptr, sonomerge::OpenFromMemory);
        if (!wave->header.data || wave->header.bufferLength == 0) std::abort();  // never handed on empty
        sonomerge::SonomergeFreeWave(session, wave);
    } catch (const sonomerge::ESonomergeError&) {
    }
    std::free(image);
    sonomerge::SonomergeEndSession(session);
    return 0;
}
