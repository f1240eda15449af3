#include "fuzz_session.h"

#include <cstdlib>

#include "platform/offline_audio.h"
#include "classic_session.h"
#include "session_record.h"
#include "temp_folder.h"

namespace platform = sonomerge::platform;

namespace fuzzing {
namespace {

using namespace sonomerge;

constexpr uint16_t RateCodes[] = {11, 22, 44};

}  // namespace

std::string PrepareFuzzSession() {
    // Removed when the fuzzer ends.
    static const testing_support::TempFolder folder;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    platform::offline::install();
    return folder.path().string();
}

hMixSession SessionFor(uint8_t choice) {
    static int current = -1;
    const int wanted = choice % 6;
    const int rules = choice / 6 % 3;
    if (wanted != current) {
        if (ClassicSession()) SonomergeEndSession(ClassicSession());
        SessionConfig config;
        config.flags = ConfigChannels | ConfigRate;
        config.channelCount = uint16_t(wanted / 3 + 1);
        config.rateCode = RateCodes[wanted % 3];
        SonomergeInit(&config);
        current = wanted;
    }
    ClassicSession()->loadRules = rules == 0 ? LoadRules{} : LoadRules{.moreEncodings = true, .exactRates = rules == 1};
    return ClassicSession();
}

void LoadAndFree(hMixSession session, const void* source, uint32_t flags) {
    try {
        MixWave* wave = SonomergeOpenWave(session, source, nullptr, flags);
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < wave->header.bufferLength; ++i) sum = uint8_t(sum + wave->header.data[i]);
        SonomergeFreeWave(session, wave);
    } catch (const ESonomergeError&) {}
}

}  // namespace fuzzing
