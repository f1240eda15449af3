// A WAV file on disk through SonomergeOpenWave, the way the game and the tools load every
// sound: the buffered file reader, its chunk walk and seeks, then the conversion. The first
// byte picks the session's output format; the rest is the file.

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
    const hMixSession session = fuzzing::SessionFor(data[0]);
    std::FILE* file = std::fopen(wavePath.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    fuzzing::LoadAndFree(session, wavePath.c_str(), OpenFromFile);
    return 0;
}
