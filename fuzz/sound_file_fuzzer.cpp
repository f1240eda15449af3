// A sound file from memory through a Mixer's reader (libsndfile's virtual I/O, the chunk
// order it is shown, the checks on what it declares) and the conversion behind it. The first
// byte picks the Mixer's output format and rate rule; the rest is the file.

#include <cstdint>

#include "fuzz_session.h"

// The choices of fuzz_session.h that load through a Mixer.
constexpr int ClassicChoices = 6, MixerChoices = 24;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::PrepareFuzzSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzing::LoadImageAndFree(uint8_t(ClassicChoices + data[0] % MixerChoices), data + 1, size - 1);
    return 0;
}
