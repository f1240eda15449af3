// Changes of a Mixer's plays heard through SDL's disk driver, made while the device plays: a
// volume, a pan, a stop and a flush move over the ramp, and the plays and streams of a Mixer that
// is destroyed fade out, so that the recording's largest step stays within the content's own; 8
// and 16 bits, mono and stereo.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sonomerge/mixer.h"
#include "tests/mixer/waveform_steps.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace sonomerge;
using namespace testing_support;
using std::chrono::milliseconds;

struct Change {
    const char* name;
    bool needsStereo;
    std::function<void(Mixer&, Play&, Stream&)> make;
};

const Change changes[] = {
    {"VolumeDown", false, [](Mixer&, Play& play, Stream&) { play.setVolume(0.1f); }},
    {"PanToOneSide", true, [](Mixer&, Play& play, Stream&) { play.setPan(1); }},
    {"Stop", false, [](Mixer&, Play& play, Stream&) { play.stop(); }},
    {"Flush", false, [](Mixer& mixer, Play&, Stream&) { mixer.flush(0); }},
    {"NoneButTheEnd", false, [](Mixer&, Play&, Stream&) {}},
    // The plays fade out and the stream rises to unity, so that a stream cut as the Mixer ends
    // would click.
    {"StreamAloneAtTheEnd", false,
     [](Mixer& mixer, Play&, Stream& stream) {
         mixer.flushAll();
         stream.setVolume(1);
     }},
};

using DiskCase = FormatCase<Change>;

// The samples between the first and the last that is not silence, and the frame of silence after
// it, so that a sound cut off at the end shows its step.
Bytes Sounding(const SampleFormat& format, const Bytes& stream) {
    const size_t frame = format.FrameBytes();
    const uint8_t silence = format.bits == 8 ? 128 : 0;
    size_t first = 0, last = stream.size();
    while (first < last && stream[first] == silence) ++first;
    while (last > first && stream[last - 1] == silence) --last;
    first -= first % frame;
    last += (frame - last % frame) % frame + frame;
    return Bytes(stream.begin() + std::ptrdiff_t(first),
                 stream.begin() + std::ptrdiff_t(std::min(last, stream.size())));
}

// What the disk driver recorded of a Mixer that played the wave on two channels and streamed it
// from its file, the change made while they sounded, and was then destroyed with all three
// sounding: the samples between the first and the last sound.
Bytes Recorded(const SampleFormat& format, const std::function<void(Mixer&, Play&, Stream&)>& change) {
    TempFolder folder;
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    const std::string recording = (folder.path() / "recording.raw").string();
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", recording);
        ScopedEnvironment delay("SDL_DISKAUDIODELAY", "20");
        Mixer mixer({.stereo = format.stereo, .rate = 11025, .bits = format.bits});
        EXPECT_EQ(mixer.settings().channels, format.stereo ? 2 : 1);
        const Bytes image =
            WavImage({.channels = uint16_t(format.stereo ? 2 : 1), .rate = 11025, .bits = uint16_t(format.bits)},
                     Cosine(format, 4));
        const sonomerge::Wave wave = mixer.load(std::as_bytes(std::span(image)));
        const std::filesystem::path cosine = folder.path() / "cosine.wav";
        std::ofstream(cosine, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        // Both placed before the device has played anything: the written blocks are mixed again
        // from the start.
        Play play = mixer.play(0, wave, {.loops = PlayOptions::endless, .fadeInMs = 5});
        mixer.play(1, wave, {.loops = PlayOptions::endless, .volume = 0.3f, .pan = -0.5f, .fadeInMs = 5});
        // Quiet enough that the three together stay short of clipping.
        Stream stream = mixer.stream(cosine, {.loops = PlayOptions::endless, .volume = 0.1f, .fadeInMs = 5});
        mixer.waitUntilSilent(milliseconds(250));  // they sound on: a wait that handles the messages
        change(mixer, play, stream);
        mixer.waitUntilSilent(milliseconds(250));
    }  // the wave goes first, then the Mixer
    std::ifstream in(recording, std::ios::binary);
    Bytes recorded((std::istreambuf_iterator<char>(in)), {});
    if (format.bits == 8) {
        const std::optional<Bytes> narrowed = NarrowedFromS16(recorded);
        if (!narrowed) ADD_FAILURE() << "SDL was not handed the bytes widened to 16 bits";
        recorded = narrowed.value_or(Bytes{});
    }
    return Sounding(format, recorded);
}

class DiskRamps : public ::testing::TestWithParam<DiskCase> {};

// The loops fade in, so that their start is no step either; the change comes while the device
// plays them, and the program handles the device's messages meanwhile. Freed and destroyed with
// the loops sounding, the wave and the Mixer let them fade out before the device closes: in 8
// bits the recording is then the widened bytes throughout, the device's own fade of a stream cut
// mid-sound never needed.
TEST_P(DiskRamps, NoChangeStepsPastTheContentsOwnLargestStep) {
    const DiskCase& c = GetParam();
    const Bytes heard = Recorded(c.format, c.change->make);
    ASSERT_GT(heard.size(), 4000 * c.format.FrameBytes());
    const int own = LargestStep(c.format, Cosine(c.format, 4));
    EXPECT_LE(LargestStep(c.format, heard), own * 3 / 2) << "content's own largest step " << own;
}

INSTANTIATE_TEST_SUITE_P(Changes, DiskRamps, ::testing::ValuesIn(InEveryFormat(changes)),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
