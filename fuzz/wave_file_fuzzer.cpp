// A WAV file on disk through the wave loader, the way the game and the tools load every
// sound: the buffered file reader, its chunk walk and seeks, then the conversion. The first
// byte picks the session, its output format and who loads; the rest is the file.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_session.h"
#include "sonomerge/sonomerge.h"

using namespace sonomerge;

namespace {

std::string wavePath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wavePath = fuzzing::PrepareFuzzSession() + "/sound.wav";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* file = std::fopen(wavePath.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    fuzzing::LoadAndFree(data[0], wavePath.c_str(), OpenFromFile);
    return 0;
}
