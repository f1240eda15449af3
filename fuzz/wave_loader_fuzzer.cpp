// A WAV image through the wave loader from memory and the conversion behind it. The first
// byte picks the session, its output format and who loads (the classic entries or a Mixer),
// so every conversion path is reached.

#include <cstdint>

#include "fuzz_session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::PrepareFuzzSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzing::LoadImageAndFree(data[0], data + 1, size - 1);
    return 0;
}
