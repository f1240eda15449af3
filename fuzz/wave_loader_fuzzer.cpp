// A WAV image through the wave loader from memory and the conversion behind it. The first
// byte picks the session, its output format and who loads (the classic entries or a Mixer),
// so every conversion path is reached.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_session.h"
#include "platform/riff_file.h"
#include "sonomerge/sonomerge.h"

namespace platform = sonomerge::platform;

using namespace sonomerge;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::PrepareFuzzSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The image in a block of its own, so that a read past its end is caught.
    const size_t imageSize = size - 1;
    auto* image = static_cast<uint8_t*>(std::malloc(imageSize ? imageSize : 1));
    std::memcpy(image, data + 1, imageSize);

    platform::MMIOINFO info;
    info.fccIOProc = platform::FOURCC_MEM;
    info.pchBuffer = image;
    info.cchBuffer = int32_t(imageSize);
    fuzzing::LoadAndFree(data[0], &info, OpenFromMemory);
    std::free(image);
    return 0;
}
