// A player stopped by SIGSTOP for three seconds on SDL's disk driver, which records what it
// plays: the clock ran on while the player and its device stood still, yet the sound playing
// is heard to its end and a play asked for after the stop is heard at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/whole_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_builder.h"
#include "tests/tools/tool_process.h"

namespace {

using namespace testing_support;

constexpr size_t BytesPerSecond = 11025;
constexpr uint8_t SoundLevel = 160, MarkLevel = 138, BothLevel = 170;
constexpr size_t SoundBytes = 6 * BytesPerSecond;
constexpr auto Stall = std::chrono::seconds(3);

struct StallCase {
    const char* name;
    const char* option;  // of the play asked for after the stop
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class StalledPlayer : public ::testing::TestWithParam<StallCase> {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder_ / "config");
        scratch_.write("sound.wav", WavImage({}, Constant(SoundBytes, SoundLevel)));
        scratch_.write("mark.wav", WavImage({}, Constant(BytesPerSecond / 2, MarkLevel)));
    }

    size_t Recorded() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(Recording(), error);
        return error ? 0 : size_t(size);
    }
    std::filesystem::path Recording() const { return folder_ / "recording.raw"; }
    // The 8-bit levels of what SDL recorded in 16 bits. A stream that runs dry mid-sound (here the
    // stall, or SDL's thread coming late to a rewind) fades its last frame out, so a recording
    // may hold samples between the levels; they narrow to other levels and count as neither.
    static std::string NarrowedLevels(const std::string& wide) {
        std::string levels(wide.size() / 2, '\0');
        for (size_t i = 0; i < levels.size(); ++i) {
            int16_t sample;
            std::memcpy(&sample, wide.data() + 2 * i, sizeof sample);
            levels[i] = char(std::min((sample + 32768 + 128) >> 8, 255));
        }
        return levels;
    }
    TempFolder scratch_;
    const std::filesystem::path folder_ = scratch_.path();
};

TEST_P(StalledPlayer, LosesNoSoundAndIsNotLateAfterwards) {
    const auto player = std::make_unique<RunningTool>(
        "stall_player",
        std::vector<std::string>{GetParam().option, (folder_ / "sound.wav").string(), (folder_ / "mark.wav").string()},
        std::map<std::string, std::string>{{"SDL_AUDIODRIVER", "disk"},
                                           {"SDL_DISKAUDIOFILE", Recording().string()},
                                           {"XDG_CONFIG_HOME", (folder_ / "config").string()}},
        folder_);
    ASSERT_TRUE(WaitFor([&] { return Recorded() >= 2 * BytesPerSecond; }, std::chrono::seconds(20)));
    kill(player->pid(), SIGSTOP);
    std::this_thread::sleep_for(Stall);
    const size_t continuedAt = Recorded();
    kill(player->pid(), SIGCONT);
    const auto run = player->waitFor(std::chrono::seconds(30));
    ASSERT_TRUE(run) << "the player did not end";
    ASSERT_EQ(run->exitCode, 0) << run->err;

    const std::string recorded = NarrowedLevels(ReadFileBytes(Recording()));
    const auto level = [](uint8_t value) { return [value](char byte) { return uint8_t(byte) == value; }; };
    // Every byte of the sound but its last, give or take a block mixed again after a rewind.
    const auto soundHeard = size_t(std::count_if(recorded.begin(), recorded.end(), level(SoundLevel)) +
                                   std::count_if(recorded.begin(), recorded.end(), level(BothLevel)));
    EXPECT_GE(soundHeard, SoundBytes - 1 - 2048);
    // The mark comes within the blocks queued ahead and SDL's buffer, not after the stall.
    const size_t markAt = recorded.find_first_of(std::string{char(MarkLevel), char(BothLevel)});
    ASSERT_NE(markAt, std::string::npos);
    EXPECT_LT(markAt, continuedAt + BytesPerSecond);
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledPlayer,
                         ::testing::Values(StallCase{"PlayOnAnIdleChannel", "plain"},
                                           StallCase{"ReplaceOfAQueuedPlay", "replace"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
