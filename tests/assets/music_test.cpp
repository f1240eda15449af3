// The two tunes in dat/, as the media player will read them.
#include "midi_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

class TuneTest : public testing::TestWithParam<std::string> {};

TEST_P(TuneTest, IsAFormatOneMidiFileOfFortyToNinetySeconds) {
    const auto midi = parseMidi(readAll((binDir() / "dat" / GetParam()).string()));
    ASSERT_TRUE(midi) << GetParam() << " is missing or does not parse";
    EXPECT_EQ(midi->format, 1);
    // One number is counted from the chunks and the other comes from the header, so a lost or
    // surplus track shows up here.
    EXPECT_EQ(midi->tracks, midi->declaredTracks);
    EXPECT_GE(midi->tracks, 3) << "a tempo track and at least melody and accompaniment";
    EXPECT_GE(midi->seconds, 40.0);
    EXPECT_LE(midi->seconds, 90.0);
}

TEST_P(TuneTest, ChoosesItsInstrumentsAndEndsEveryNote) {
    const auto midi = parseMidi(readAll((binDir() / "dat" / GetParam()).string()));
    ASSERT_TRUE(midi);
    // One program change fewer than there are tracks, which leaves room for a tempo track without
    // an instrument.
    EXPECT_EQ(midi->programs.size(), static_cast<std::size_t>(midi->tracks - 1));
    // Without this, a tune with no notes at all would pass the check for unmatched ones.
    EXPECT_GT(midi->noteOns, 100);
    EXPECT_EQ(midi->unmatchedNotes, 0);
}

INSTANTIATE_TEST_SUITE_P(BothTunes, TuneTest, testing::Values("wa.mid", "rupin.mid"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names cannot contain a dot, so wa.mid is listed as wa.
                             return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
