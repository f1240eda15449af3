// Options from a program's header of another revision than the library's.

#include "known_options.h"

#include <gtest/gtest.h>

#include <string>

namespace sonomerge {
namespace {

// A later header's options, or none at all, are refused rather than read past their end or
// taken for this library's.
TEST(KnownOptions, ARevisionThisLibraryDoesNotKnowIsRefused) {
    // The two values sit just outside the accepted range: 0 lies below revision 1, which the last
    // test shows is taken, and revision + 1 is the first number above the library's own. The u
    // suffix gives both the same unsigned type, which the braced list needs.
    for (const uint32_t revision : {0u, MixerOptions::revision + 1}) {
        try {
            KnownOptions(MixerOptions{}, revision);
            // Reached only when nothing was thrown. ADD_FAILURE records the revision and lets the
            // loop go on, so the other value is still tried.
            ADD_FAILURE() << revision;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), Errc::InvalidArgument);
            // The whole text is compared, with its numbers built from the constants, so a raised
            // revision needs no edit here.
            EXPECT_EQ(std::string(error.what()), "Unknown MixerOptions revision " + std::to_string(revision) +
                                                     ": this library reads revision " +
                                                     std::to_string(MixerOptions::revision) + " and earlier");
        }
    }
    // PlayOptions carries a revision of its own, so its limit is tested apart from the mixer's.
    EXPECT_THROW(KnownOptions(PlayOptions{}, PlayOptions::revision + 1), Error);
}

TEST(KnownOptions, TheLibrarysOwnRevisionKeepsEveryField) {
    // The values for channelCount and maxPlays, 32 and 1000, differ from the 8 and 100 that an
    // earlier revision gets, so a field replaced by its default would show. A new option belongs
    // both in this list and in the checks below.
    const MixerOptions mixer = KnownOptions(MixerOptions{.stereo = true,
                                                         .rate = 22050,
                                                         .output = 1,
                                                         .outputName = "Speakers",
                                                         .channels = 4,
                                                         .bits = 16,
                                                         .readIni = true,
                                                         .deviceBufferMs = 40,
                                                         .wholeFactorRates = true,
                                                         .offline = true,
                                                         .rampMs = 12,
                                                         .channelCount = 32,
                                                         .maxPlays = 1000},
                                            MixerOptions::revision);
    EXPECT_TRUE(mixer.stereo && mixer.readIni && mixer.wholeFactorRates && mixer.offline);
    EXPECT_EQ(mixer.rate, 22050u);
    EXPECT_EQ(mixer.output, 1);
    EXPECT_EQ(mixer.outputName, "Speakers");
    EXPECT_EQ(mixer.channels, 4);
    EXPECT_EQ(mixer.bits, 16);
    EXPECT_EQ(mixer.deviceBufferMs, 40);
    EXPECT_EQ(mixer.rampMs, 12);
    EXPECT_EQ(mixer.channelCount, 32);
    EXPECT_EQ(mixer.maxPlays, 1000);

    const PlayOptions play = KnownOptions(PlayOptions{.replace = true,
                                                      .anyChannel = true,
                                                      .wait = true,
                                                      .loops = 3,
                                                      .volume = 0.5f,
                                                      .pan = -0.25f,
                                                      .fadeInMs = 250},
                                          PlayOptions::revision);
    EXPECT_TRUE(play.replace && play.anyChannel && play.wait);
    EXPECT_EQ(play.loops, 3);
    // 0.5 and -0.25 are exact in binary floating point, so plain equality is sound here and for
    // pan.
    EXPECT_EQ(play.volume, 0.5f);
    EXPECT_EQ(play.pan, -0.25f);
    EXPECT_EQ(play.fadeInMs, 250);
}

// A program built before the channel and play counts were options has eight channels and 100
// plays, whatever lies where its options end.
TEST(KnownOptions, AnEarlierRevisionTakesTheDefaultsOfTheFieldsItLacks) {
    // The struct holds 64 and 9, yet revision 1 says those two fields are not the caller's, so
    // they come back as 8 and 100. The channels field belongs to revision 1 and keeps its 4.
    const MixerOptions known = KnownOptions(MixerOptions{.channels = 4, .channelCount = 64, .maxPlays = 9}, 1);
    EXPECT_EQ(known.channels, 4);
    EXPECT_EQ(known.channelCount, 8);
    EXPECT_EQ(known.maxPlays, 100);
}

}  // namespace
}  // namespace sonomerge
