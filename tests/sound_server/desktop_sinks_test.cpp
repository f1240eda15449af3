// sonomerge-play on sinks in a desktop's formats: PipeWire with its PulseAudio layer and
// float32 stereo 48 kHz sinks, as Debian 12's desktops run it, and PulseAudio with 16-bit
// stereo 48 kHz sinks. Each effect lands on the default sink at its rendered level, and the
// monitor, read from before the play to after its stream has closed, holds nothing louder
// than the sound and no steady run such as a server fills a dry 8-bit stream with.

#include <gtest/gtest.h>

#include <cstdlib>

#include "heard_sound.h"
#include "tests/support/build_folders.h"
#include "tests/support/sound_level.h"
#include "sound_server.h"

namespace sound_server {
namespace {

using testing_support::LevelOf;
using testing_support::LevelOfU8;
using testing_support::LongestSteadyRun;
using testing_support::SamplesOfU8;
using testing_support::WithoutSilentRuns;

// Silence this long or longer counts in neither level: a busy machine makes the server fill a
// late stream with it, which would lower the level heard without any fault of the sound's.
constexpr double LongestPauseSeconds = 0.005;
constexpr double RenderedRate = 11025;  // sonomerge-render's output: 8-bit mono at its default rate

std::filesystem::path BuiltProgram(const std::string& name) { return testing_support::BuiltProgramFolder() / name; }

struct ServerCase {
    const char* name;
    ServerKind kind;
    std::vector<NullSink> (*sinks)();
};

const ServerCase ServerCases[] = {
    {"PipeWireFloat32", ServerKind::PipeWire, &DesktopSpeakersAndHeadphones},
    {"PulseAudioSixteenBit", ServerKind::PulseAudio, &SixteenBitSpeakersAndHeadphones},
};

class DesktopSinks : public ::testing::TestWithParam<ServerCase> {
protected:
    DesktopSinks() : server_(GetParam().sinks(), DefaultSinkName, GetParam().kind) {}

    std::vector<double> samplesOf(const std::vector<uint8_t>& recording) const {
        return server_.sink(DefaultSinkName).format == "float32le" ? testing_support::SamplesOfF32(recording)
                                                                   : testing_support::SamplesOfS16(recording);
    }

    SoundServer server_;
};

// Each run opens the stream and closes it at its end: ten opens and closes.
TEST_P(DesktopSinks, EveryEffectAtItsLevelWithNoPopBeforeDuringOrAfter) {
    for (const char* effect :
         {"1.wav", "bye.wav", "nya.wav", "pi.wav", "2.wav", "nn.wav", "kya.wav", "gara.wav", "ken.wav", "get.wav"}) {
        SCOPED_TRACE(effect);
        const std::filesystem::path file = BuiltProgram("dat") / effect;
        const std::vector<uint8_t> sound = RenderedSound(file, server_.folder());
        const auto rendered =
            LevelOf(WithoutSilentRuns(SamplesOfU8(sound), size_t(RenderedRate * LongestPauseSeconds)));
        MonitorRecording monitor(server_, server_.sink(DefaultSinkName));

        const ExitStatus played = RunProgram(
            {BuiltProgram("sonomerge-play").string(), file.string()},
            ChildOptions().withEnvironment(server_.clientEnvironment()).withErrors(server_.folder() / "play.err"));
        ASSERT_TRUE(played.exited && played.code == 0) << played.describe();

        const std::vector<double> samples = samplesOf(monitor.stop());
        const NullSink& sink = server_.sink(DefaultSinkName);
        const auto heard =
            LevelOf(WithoutSilentRuns(samples, size_t(sink.rate * sink.channels * LongestPauseSeconds)), 1.0 / 256);
        EXPECT_NEAR(heard.rmsDbfs, rendered.rmsDbfs, LevelTolerance);
        EXPECT_LE(heard.peakDbfs, rendered.peakDbfs + PeakOvershoot);
        EXPECT_LE(LongestSteadyRun(samples), MostSteadySamples(sound, server_.sink(DefaultSinkName)));
    }
}

INSTANTIATE_TEST_SUITE_P(SoundServer, DesktopSinks, ::testing::ValuesIn(ServerCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sound_server
