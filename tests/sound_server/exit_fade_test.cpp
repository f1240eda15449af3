// The end of the program while music or an effect sounds, on a private PulseAudio server in a
// desktop's format (float32 stereo, 48 kHz): what is cut fades out over a few milliseconds, so
// the last step to silence is no larger than the sound's own steps, where a cut would drop from
// the sound's level to nothing at once.

#include "game_windows_fixture.h"

#include "game/program_folder.h"
#include "platform/offline_audio.h"
#include "sound_server.h"
#include "tests/support/build_folders.h"
#include "tests/support/sound_files.h"
#include "tests/support/sound_level.h"
#include "tests/support/whole_files.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform = sonomerge::platform;

namespace game::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48000;
constexpr int kChannels = 2;

// An effect that sounds well away from silence all along: a sine above the zero line.
std::string RaisedSineWave() {
    std::vector<uint8_t> samples(3 * 11025);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(128 + 40 + std::lround(35 * std::sin(2 * M_PI * 1000 * double(i) / 11025)));
    return testing_support::WaveFileBytes(samples);
}

// The largest change from one frame to the next, on either channel, in [from, to) frames.
double LargestStep(const std::vector<double>& samples, size_t from, size_t to) {
    double largest = 0;
    for (size_t frame = std::max<size_t>(from, 1); frame < to && frame * kChannels < samples.size(); ++frame)
        for (int channel = 0; channel < kChannels; ++channel)
            largest = std::max(
                largest, std::abs(samples[frame * kChannels + channel] - samples[(frame - 1) * kChannels + channel]));
    return largest;
}

struct CutCase {
    const char* name;
    std::function<void(TForm1&)> play;
};

const CutCase kCuts[] = {
    {"Music", [](TForm1& main) { main.PlayMusic(QStringLiteral("wa.mid")); }},
    {"Effect", [](TForm1& main) { main.PlayEffect(QStringLiteral("sine.wav")); }},
};

class SoundAtTheEnd : public GameWindows, public ::testing::WithParamInterface<CutCase> {
protected:
    SoundAtTheEnd() : server_(sound_server::DesktopSpeakersAndHeadphones(), sound_server::DefaultSinkName) {
        platform::offline::uninstall();
        server_.useInThisProcess();
        std::filesystem::create_directory(server_.folder() / "config");
        setenv("XDG_CONFIG_HOME", (server_.folder() / "config").c_str(), 1);
        writeDatFile("wa.mid",
                     testing_support::ReadFileBytes(testing_support::BuiltProgramFolder() / "dat" / "wa.mid"));
        writeDatFile("sine.wav", RaisedSineWave());
    }

    sound_server::SoundServer server_;
};

TEST_P(SoundAtTheEnd, FadesOutInsteadOfStoppingAtOnce) {
    startGame();
    sound_server::MonitorRecording monitor(server_, server_.sink(sound_server::DefaultSinkName));
    GetParam().play(*mainWindow_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server_.sinkInputs().empty(); }, 10000));
    QTest::qWait(1500);

    // The program's end: the main window closes, then the windows go with the mixer and the music.
    mainWindow_->close();
    epilogueWindow_.reset();
    storyWindow_.reset();
    mainWindow_.reset();
    QTest::qWait(300);

    const std::vector<double> samples = testing_support::SamplesOfF32(monitor.stop());
    const size_t frames = samples.size() / kChannels;
    const auto sounding = [&](size_t frame) {
        return std::abs(samples[frame * kChannels]) > 1e-3 || std::abs(samples[frame * kChannels + 1]) > 1e-3;
    };
    size_t first = 0, last = frames;
    while (first < frames && !sounding(first)) ++first;
    while (last > first && !sounding(last - 1)) --last;
    ASSERT_GT(last - first, size_t(kRate)) << "less than a second heard";

    // The sound's own steps, from shortly after its onset to shortly before its end; the end's
    // over the last two milliseconds and the drop after them, where a fade has left less than
    // half of the sound.
    const double own = LargestStep(samples, first + kRate / 20, last - kRate / 20);
    const double atTheEnd = LargestStep(samples, last - kRate * 2 / 1000, last + 2);
    RecordProperty("own_largest_step", std::to_string(own));
    RecordProperty("end_largest_step", std::to_string(atTheEnd));
    EXPECT_LE(atTheEnd, own / 2) << "the last sample before silence: " << samples[(last - 1) * kChannels] << ", "
                                 << samples[(last - 1) * kChannels + 1];
}

INSTANTIATE_TEST_SUITE_P(SoundServer, SoundAtTheEnd, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
