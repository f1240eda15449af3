// A sound file from memory through a Mixer's reader (libsndfile's virtual I/O, the chunk
// order it is shown, the checks on what it declares) and the conversion behind it. The first
// byte picks the Mixer's output format and rate rule; the rest is the file, in a block of its
// own, so that a read past its end is caught.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_session.h"
#include "platform/riff_file.h"
#include "sonomerge/sonomerge.h"

namespace platform = sonomerge::platform;

using namespace sonomerge;

// The choices of fuzz_session.h that load through a Mixer.
constexpr int ClassicChoices = 6, MixerChoices = 24;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::PrepareFuzzSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t imageSize = size - 1;
    auto* image = static_cast<uint8_t*>(std::malloc(imageSize ? imageSize : 1));
    std::memcpy(image, data + 1, imageSize);

    platform::MMIOINFO info;
    info.fccIOProc = platform::FOURCC_MEM;
    info.pchBuffer = image;
    info.cchBuffer = int32_t(imageSize);
    fuzzing::LoadAndFree(uint8_t(ClassicChoices + data[0] % MixerChoices), &info, OpenFromMemory);
    std::free(image);
    return 0;
}
