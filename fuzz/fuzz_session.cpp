#include "fuzz_session.h"

#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <memory>
#include <span>

#include "classic_session.h"
#include "session.h"
#include "mixer_state.h"
#include "platform/offline_audio.h"
#include "platform/riff_file.h"
#include "sonomerge/mixer.h"
#include "sonomerge/sonomerge.h"
#include "sound_loader.h"
#include "tests/support/temp_folder.h"

namespace platform = sonomerge::platform;

namespace fuzzing {
namespace {

using namespace sonomerge;

constexpr uint16_t RateCodes[] = {11, 22, 44};
constexpr uint32_t MixerRates[] = {11025, 44100, 48000};

struct Loader {
    std::unique_ptr<Mixer> mixer;  // or else the classic session

    MixSession& Session() const {
        if (mixer) return const_cast<MixSession&>(detail::MixerAccess::SessionOf(*mixer));
        return *ClassicSession();
    }
};

void Start(Loader& loader, int wanted) {
    loader.mixer.reset();
    if (ClassicSession()) SonomergeEndSession(ClassicSession());
    const int format = wanted % 6, kind = wanted / 6;
    const uint16_t channels = uint16_t(format / 3 + 1);
    if (kind == 0) {
        SessionConfig config;
        config.flags = ConfigChannels | ConfigRate;
        config.channelCount = channels;
        config.rateCode = RateCodes[format % 3];
        SonomergeInit(&config);
        return;
    }
    loader.mixer = std::make_unique<Mixer>(MixerOptions{.stereo = channels == 2,
                                                        .rate = MixerRates[format % 3],
                                                        .channels = 0,
                                                        .bits = kind <= 2 ? 8 : 16,
                                                        .wholeFactorRates = kind % 2 == 0});
}

// What Mixer::load does with the source, the session at hand.
MixWave* LoadByMixer(const MixSession& session, const void* source, uint32_t flags) {
    if (flags & OpenFromMemory) {
        const auto& memory = *static_cast<const platform::MMIOINFO*>(source);
        const SoundImage image(
            std::span(reinterpret_cast<const std::byte*>(memory.pchBuffer), size_t(memory.cchBuffer)));
        return LoadSound(session.Format(), session.Settings().loadRules, image, "memory");
    }
    const char* name = static_cast<const char*>(source);
    return LoadSound(session.Format(), session.Settings().loadRules, SoundImage(name), name);
}

}  // namespace

std::string PrepareFuzzSession() {
    // Removed when the fuzzer ends.
    static const testing_support::TempFolder folder;
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    platform::offline::install();
    return folder.path().string();
}

void LoadAndFree(uint8_t choice, const void* source, uint32_t flags) {
    static Loader loader;
    static int current = -1;
    const int wanted = choice % 30;
    if (wanted != current) {
        Start(loader, wanted);
        current = wanted;
    }
    MixSession& session = loader.Session();
    try {
        MixWave* wave = loader.mixer ? LoadByMixer(session, source, flags) : session.OpenWave(source, nullptr, flags);
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < wave->header.bufferLength; ++i) sum = uint8_t(sum + wave->header.data[i]);
        session.FreeWave(wave);
    } catch (const ESonomergeError&) {}
}

void LoadImageAndFree(uint8_t choice, const uint8_t* image, size_t size) {
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    std::memcpy(copy, image, size);
    platform::MMIOINFO info;
    info.fccIOProc = platform::FOURCC_MEM;
    info.pchBuffer = copy;
    info.cchBuffer = int32_t(size);
    LoadAndFree(choice, &info, OpenFromMemory);
    std::free(copy);
}

}  // namespace fuzzing
