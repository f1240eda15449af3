// A WAV image through SonomergeOpenWave from memory and the conversion behind it. The first
// byte picks the session's output format, so every conversion path is reached.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/offline_audio.h"
#include "platform/riff_file.h"
#include "session.h"
#include "sonomerge/sonomerge.h"

namespace {

using namespace sonomerge;

constexpr uint16_t RateCodes[] = {11, 22, 44};

hMixSession SessionFor(uint8_t choice)
{
    static int current = -1;
    const int wanted = choice % 6;
    if (wanted != current) {
        if (currentSession)
            SonomergeEndSession(currentSession);
        SessionConfig config;
        config.flags = ConfigChannels | ConfigRate;
        config.channelCount = uint16_t(wanted / 3 + 1);
        config.rateCode = RateCodes[wanted % 3];
        SonomergeInit(&config);
        current = wanted;
    }
    return currentSession;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The session must not read the developer's own SONOMERGE.INI.
    static char configHome[] = "/tmp/wave-loader-fuzzer-XXXXXX";
    if (!mkdtemp(configHome))
        std::abort();
    setenv("XDG_CONFIG_HOME", configHome, 1);
    platform::offline::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const hMixSession session = SessionFor(data[0]);
    // The image in a block of its own, so that a read past its end is caught.
    const size_t imageSize = size - 1;
    auto* image = static_cast<uint8_t*>(std::malloc(imageSize ? imageSize : 1));
    std::memcpy(image, data + 1, imageSize);

    platform::MMIOINFO info;
    info.fccIOProc = platform::FOURCC_MEM;
    info.pchBuffer = image;
    info.cchBuffer = int32_t(imageSize);
    try {
        MixWave* wave = SonomergeOpenWave(session, &info, nullptr, OpenFromMemory);
        // Touch every converted byte: a wrong length shows as an overflow here.
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < wave->header.bufferLength; ++i)
            sum = uint8_t(sum + wave->header.data[i]);
        SonomergeFreeWave(session, wave);
    } catch (const ESonomergeError&) {
    }
    std::free(image);
    return 0;
}
