// The same calls on SDL's disk driver and on the offline output: SDL is handed each byte
// widened to 16 bits, and narrowed back the recording is the render byte for byte. The plays
// are issued before the output starts or in completions, where the real-time clock plays no
// part in where they are placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "sonomerge/mixer.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

const Bytes A = Pattern(3000, 1), B = Pattern(1700, 40), C = Pattern(500, 90);

// Placed at the mix position, never at the clock's.
const PlayOptions Queued{.immediate = false};
const PlayOptions WithTheNext{.immediate = false, .wait = true};

sonomerge::Wave Load(Mixer& mixer, const Bytes& samples) {
    const Bytes image = WavImage({}, samples);
    return mixer.load(std::as_bytes(std::span(image)));
}

struct Waves {
    explicit Waves(Mixer& mixer) : a(Load(mixer, A)), b(Load(mixer, B)), c(Load(mixer, C)) {}
    sonomerge::Wave a, b, c;
};

// Three plays that start together, one looping; A's completion queues B on its channel and
// B's queues C twice on another.
void Perform(Mixer& mixer, const Waves& waves) {
    mixer.play(0, waves.a, WithTheNext, [&mixer, &waves](int channel) {
        mixer.play(channel, waves.b, Queued,
                   [&mixer, &waves](int) { mixer.play(5, waves.c, {.immediate = false, .loops = 1}); });
    });
    mixer.play(1, waves.c, WithTheNext);
    mixer.play(2, waves.c, {.immediate = false, .loops = 3});
}

Bytes Sounding(const Bytes& stream) {
    const auto sounding = [](uint8_t byte) { return byte != 128; };
    const auto first = std::find_if(stream.begin(), stream.end(), sounding);
    const auto last = std::find_if(stream.rbegin(), stream.rend(), sounding).base();
    return first < last ? Bytes(first, last) : Bytes{};
}

TEST(DiskRender, TheDiskDriverRecordsWhatTheOfflineOutputRenders) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    const MixerOptions options{.blockCount = 3, .blockLength = 2048};

    MixerOptions offline = options;
    offline.offline = true;
    Mixer renderer(offline);
    const Waves renderedWaves(renderer);
    Perform(renderer, renderedWaves);
    const std::vector<std::byte> made = renderer.render(20000);
    EXPECT_FALSE(renderer.busy());
    const auto* first = reinterpret_cast<const uint8_t*>(made.data());
    const Bytes rendered = Sounding(Bytes(first, first + made.size()));
    ASSERT_GT(rendered.size(), A.size() + B.size());

    const std::string recording = (folder.path() / "recording.raw").string();
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", recording);
        // About the device buffer's own time: the mixer's thread answers each block in time.
        ScopedEnvironment delay("SDL_DISKAUDIODELAY", "20");
        Mixer player(options);
        const Waves playedWaves(player);
        Perform(player, playedWaves);
        ASSERT_TRUE(player.wait(std::chrono::seconds(30)));  // a guard, not a measure
    }
    std::ifstream in(recording, std::ios::binary);
    const auto narrowed = testing_support::NarrowedFromS16(Bytes((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_TRUE(narrowed.has_value()) << "SDL was not handed the bytes widened to 16 bits";
    EXPECT_EQ(Sounding(*narrowed), rendered);
}

}  // namespace
