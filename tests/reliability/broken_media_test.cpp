// The game's own sounds and pictures, damaged: each cue made of a broken WAV stays silent and
// the next cue still sounds; a slideshow of broken BMPs runs through to its end. No box shows.

#include "case_names.h"
#include "tests/support/build_folders.h"
#include "game_windows_fixture.h"

#include "game/program_folder.h"
#include "game/roll_state.h"
#include "tests/support/sound_files.h"
#include "tests/support/wav_builder.h"
#include "tests/support/whole_files.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace game::test {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

using test::PrintTo;
using testing_support::FindAll;
using testing_support::Pattern;
using testing_support::WaveFileBytes;

// A file of the built game: dat/ and cg/ beside the game's program.
std::string BuiltFile(const std::string& folder, const std::string& name) {
    return ReadFileBytes(testing_support::BuiltProgramFolder() / folder / name);
}

struct Damage {
    const char* name;
    // The bytes come by value, so each damage works on its own copy and the caller's original
    // stays whole.
    std::string (*apply)(std::string bytes);
};

// Keeps the first 14 bytes, the length of a BMP file header, so the signature still matches. The
// size stays the same; a byte 0x10, say, becomes 0xB5. A file of 14 bytes or fewer comes back
// unchanged.
std::string Scrambled(std::string bytes) {
    // Past the RIFF or BMP file header every size and offset becomes nonsense.
    for (size_t i = 14; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0xA5);
    return bytes;
}

// substr from 0 clamps its length, so a file shorter than 54 or 5 bytes is kept whole and nothing
// throws. In a BMP, 54 bytes are the 14-byte file header and a 40-byte info header, without
// pixels.
const Damage Damages[] = {
    {"cut_in_half", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); }},
    {"header_only", [](std::string bytes) { return bytes.substr(0, 54); }},
    {"cut_after_the_signature", [](std::string bytes) { return bytes.substr(0, 5); }},
    {"scrambled", Scrambled},
};

class BrokenCue : public GameWindows, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenCue, IsSilentAndTheNextCueStillSounds) {
    const std::string cue = GetParam();
    const std::string original = BuiltFile("dat", cue);
    // Any damage to an empty string gives an empty string again, so without this check the four
    // kinds would all test the same thing.
    ASSERT_FALSE(original.empty()) << cue << " is not among the built game's sounds";
    const std::vector<uint8_t> next = Pattern(900, 7);
    writeDatFile("next.wav", WaveFileBytes(next));
    startGame();

    for (const Damage& damage : Damages) {
        SCOPED_TRACE(damage.name);
        // Damaged afresh from the intact bytes, so the damages never add up, while the same
        // running game meets all four in turn.
        writeDatFile(cue, damage.apply(original));
        mainWindow_->PlayEffect(QString::fromStdString(cue));
        mainWindow_->PlayEffect(QStringLiteral("next.wav"));
        const std::vector<uint8_t> played = playOut();
        // The search leaves out the last byte: the other 899 must appear unbroken and exactly
        // once, so a lost, altered or repeated cue fails.
        EXPECT_EQ(FindAll(played, {next.begin(), next.end() - 1}).size(), 1u);
    }
    EXPECT_TRUE(answerer_.seen().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryCue, BrokenCue,
                         ::testing::Values("1.wav", "2.wav", "bye.wav", "gara.wav", "get.wav", "ken.wav", "kya.wav",
                                           "nn.wav", "nya.wav", "pi.wav"),
                         [](const auto& info) {
                             // GoogleTest names cannot hold a dot, so "1.wav" becomes "1".
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

class BrokenSlideshow : public GameWindows, public ::testing::WithParamInterface<Damage> {};

TEST_P(BrokenSlideshow, RunsThroughAllTenPictures) {
    std::filesystem::create_directories(CgFilePath("pic0.bmp").parent_path());
    WriteFileBytes(CgFilePath("pic_bak.bmp"), BuiltFile("cg", "pic_bak.bmp"));
    for (int i = 0; i < 10; ++i) {
        const std::string name = "pic" + std::to_string(i) + ".bmp";
        const std::string original = BuiltFile("cg", name);
        ASSERT_FALSE(original.empty()) << name;
        WriteFileBytes(CgFilePath(name), GetParam().apply(original));
    }
    startGame();

    for (int i = 0; i < 10; ++i) {
        // The handlers are called directly, without waiting for real timers: 10 Timer2Timer calls,
        // each followed by 20 of Timer1Timer.
        mainWindow_->Timer2Timer();
        for (int tick = 0; tick < 20; ++tick) mainWindow_->Timer1Timer();
    }
    EXPECT_EQ(PictureIndex, 10u);
    EXPECT_TRUE(answerer_.seen().empty());
    std::filesystem::remove_all(CgFilePath("pic0.bmp").parent_path());
}

// The damage names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EveryPicture, BrokenSlideshow, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
