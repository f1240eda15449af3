// The device list of both drivers: counts, capabilities, the wave mapper and format queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/offline_audio.h"
#include "platform/wave_driver.h"
#include "platform/wave_out.h"

namespace platform = sonomerge::platform;

using namespace platform;

namespace {

// Offline devices are installed for the whole process, so each test removes its own afterwards,
// also when an assertion ends it early.
class OfflineDeviceList : public ::testing::Test {
protected:
    void TearDown() override { offline::uninstall(); }
};

TEST_F(OfflineDeviceList, ReportsTheConfiguredDevices) {
    offline::install({.count = 3, .name = "Bench Speaker", .channels = 1, .synchronous = true});
    EXPECT_EQ(waveOutGetNumDevs(activeWaveDriver()), 3u);
    // The mapper, the first id and the last id of three: all of them report the one configured
    // description.
    for (int id : {WAVE_MAPPER, 0, 2}) {
        WaveOutCaps caps;
        ASSERT_EQ(waveOutGetDevCaps(activeWaveDriver(), id, &caps), MMSYSERR_NOERROR) << id;
        EXPECT_STREQ(caps.productName, "Bench Speaker");
        EXPECT_EQ(caps.channels, 1);
        EXPECT_EQ(caps.support, WAVECAPS_SYNC);
    }
}

// With no options given, install supplies one device with two channels and without the
// WAVECAPS_SYNC flag.
TEST_F(OfflineDeviceList, DefaultsToOneAsynchronousStereoRenderer) {
    offline::install();
    ASSERT_EQ(waveOutGetNumDevs(activeWaveDriver()), 1u);
    WaveOutCaps caps;
    ASSERT_EQ(waveOutGetDevCaps(activeWaveDriver(), 0, &caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.productName, "Offline Renderer");
    EXPECT_EQ(caps.channels, 2);
    EXPECT_EQ(caps.support, 0u);
}

struct NameCut {
    std::string name;
    std::string reported;
};

// WithParamInterface adds the parameter to the existing fixture, so the uninstall in its TearDown
// still runs after each case.
class ProductNames : public OfflineDeviceList, public ::testing::WithParamInterface<NameCut> {};

// The cut may not split a character. 29 + 3 = 32 bytes is one too many, and keeping 31 would leave
// two bytes of a three-byte character, so all of it goes and 29 remain. 28 + 3 = 31 just fits.
TEST_P(ProductNames, AreCutToThirtyOneBytesOnACharacterBoundary) {
    offline::install({.name = GetParam().name});
    WaveOutCaps caps;
    ASSERT_EQ(waveOutGetDevCaps(activeWaveDriver(), 0, &caps), MMSYSERR_NOERROR);
    EXPECT_EQ(std::string(caps.productName), GetParam().reported);
}

// Cases are named by index, since the product names themselves are no valid or distinct test
// names.
INSTANTIATE_TEST_SUITE_P(Cases, ProductNames,
                         ::testing::Values(NameCut{"", ""}, NameCut{std::string(31, 'a'), std::string(31, 'a')},
                                           NameCut{std::string(40, 'b'), std::string(31, 'b')},
                                           // 29 ASCII bytes then a three-byte character that would end at byte 32.
                                           NameCut{std::string(29, 'c') + "\xE9\x9F\xB3", std::string(29, 'c')},
                                           NameCut{std::string(28, 'd') + "\xE9\x9F\xB3",
                                                   std::string(28, 'd') + "\xE9\x9F\xB3"}),
                         [](const auto& info) { return "name" + std::to_string(info.index); });

TEST_F(OfflineDeviceList, RefusesIdsOutsideTheList) {
    offline::install({.count = 2});
    WaveOutCaps caps;
    // Two devices have ids 0 and 1, so 2 is the first id past the list; -2 is a negative id that
    // is not the mapper's.
    EXPECT_EQ(waveOutGetDevCaps(activeWaveDriver(), 2, &caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutGetDevCaps(activeWaveDriver(), -2, &caps), MMSYSERR_BADDEVICEID);
    // The id is valid here, so the error is about the missing result structure.
    EXPECT_EQ(waveOutGetDevCaps(activeWaveDriver(), 0, nullptr), MMSYSERR_INVALPARAM);
    // WAVE_FORMAT_QUERY only asks whether the format would do and opens nothing, so no place for a
    // handle is needed.
    EXPECT_EQ(waveOutOpen(activeWaveDriver(), nullptr, 2, Pcm8Format(1, 11025), nullptr, WAVE_FORMAT_QUERY),
              MMSYSERR_BADDEVICEID);
}

// An empty list is a different error from a wrong id: even the mapper, which is accepted whenever
// there is a device, gets MMSYSERR_NODRIVER.
TEST_F(OfflineDeviceList, WithNoDevicesHasNoDriver) {
    offline::install({.count = 0});
    EXPECT_EQ(waveOutGetNumDevs(activeWaveDriver()), 0u);
    WaveOutCaps caps;
    EXPECT_EQ(waveOutGetDevCaps(activeWaveDriver(), WAVE_MAPPER, &caps), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveOutOpen(activeWaveDriver(), nullptr, WAVE_MAPPER, Pcm8Format(1, 11025), nullptr, WAVE_FORMAT_QUERY),
              MMSYSERR_NODRIVER);
}

// The text serves twice, in the failure message and, with its punctuation replaced, as the name of
// the case.
struct FormatQuery {
    const char* what;
    WaveFormat format;
    MMRESULT expected;
};

// Works on a copy taken by value, so a case can start from a consistent format and spoil just the
// fields it is about. The lambdas capture nothing, which lets them convert to the function
// pointer.
WaveFormat with(WaveFormat format, void (*change)(WaveFormat&)) {
    change(format);
    return format;
}

class FormatQueries : public OfflineDeviceList, public ::testing::WithParamInterface<FormatQuery> {};

TEST_P(FormatQueries, AcceptOnlyConsistentEightBitPcmTheDeviceCanCarry) {
    offline::install({.channels = 2});
    // The mapper and the device itself must give the same answer.
    for (int id : {WAVE_MAPPER, 0})
        EXPECT_EQ(waveOutOpen(activeWaveDriver(), nullptr, id, GetParam().format, nullptr, WAVE_FORMAT_QUERY),
                  GetParam().expected)
            << GetParam().what << " on device " << id;
}

// PCM is consistent when blockAlign is channels * bits / 8 and avgBytesPerSec is rate *
// blockAlign. For 8-bit stereo at 11025 that is 2 and 22050, so the last two rows each break one
// of the two.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatQueries,
    ::testing::Values(
        FormatQuery{"mono 11025", Pcm8Format(1, 11025), MMSYSERR_NOERROR},
        FormatQuery{"stereo 22050", Pcm8Format(2, 22050), MMSYSERR_NOERROR},
        FormatQuery{"stereo 44100", Pcm8Format(2, 44100), MMSYSERR_NOERROR},
        FormatQuery{"three channels", Pcm8Format(3, 11025), WAVERR_BADFORMAT},
        FormatQuery{"no channels", Pcm8Format(0, 11025), WAVERR_BADFORMAT},
        FormatQuery{"rate 0", Pcm8Format(1, 0), WAVERR_BADFORMAT},
        FormatQuery{"16 bit mono 11025", PcmFormat(1, 11025, 16), MMSYSERR_NOERROR},
        FormatQuery{"16 bit stereo 48000", PcmFormat(2, 48000, 16), MMSYSERR_NOERROR},
        FormatQuery{"24 bit", PcmFormat(1, 11025, 24), WAVERR_BADFORMAT},
        FormatQuery{"16 bit, 8-bit alignment",
                    with(PcmFormat(2, 11025, 16),
                         [](WaveFormat& f) {
                             // These two values agree with each other, 11025 * 2 = 22050, but
                             // 16-bit stereo needs 4 and 44100. Only a check against the sample
                             // size catches it.
                             f.blockAlign = 2;
                             f.avgBytesPerSec = 22050;
                         }),
                    WAVERR_BADFORMAT},
        FormatQuery{"not PCM", with(Pcm8Format(1, 11025), [](WaveFormat& f) { f.formatTag = 3; }), WAVERR_BADFORMAT},
        FormatQuery{"wrong byte rate", with(Pcm8Format(2, 11025), [](WaveFormat& f) { f.avgBytesPerSec = 11025; }),
                    WAVERR_BADFORMAT},
        FormatQuery{"wrong alignment", with(Pcm8Format(2, 11025), [](WaveFormat& f) { f.blockAlign = 1; }),
                    WAVERR_BADFORMAT}),
    [](const auto& info) {
        // GoogleTest allows just letters, digits and underscores here: "16 bit, 8-bit alignment"
        // becomes "16_bit__8_bit_alignment". Two texts that differ only in punctuation would
        // collide.
        std::string name = info.param.what;
        // isalnum is undefined for negative values, hence the cast.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// The format is sound in both queries; the device's single channel alone decides, so mono passes
// and stereo does not.
TEST_F(OfflineDeviceList, StereoNeedsAStereoDevice) {
    offline::install({.channels = 1});
    EXPECT_EQ(waveOutOpen(activeWaveDriver(), nullptr, 0, Pcm8Format(2, 11025), nullptr, WAVE_FORMAT_QUERY),
              WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutOpen(activeWaveDriver(), nullptr, 0, Pcm8Format(1, 11025), nullptr, WAVE_FORMAT_QUERY),
              MMSYSERR_NOERROR);
}

// Unlike the next two tests, this one sets no SDL driver, so it runs on the one that its
// environment selects.
TEST(SdlDeviceList, DummyDriverReportsTheSystemOutputDevice) {
    ASSERT_EQ(waveOutGetNumDevs(activeWaveDriver()), 1u);
    for (int id : {WAVE_MAPPER, 0}) {
        WaveOutCaps caps;
        ASSERT_EQ(waveOutGetDevCaps(activeWaveDriver(), id, &caps), MMSYSERR_NOERROR);
        EXPECT_STREQ(caps.productName, "System audio output device");
        EXPECT_EQ(caps.channels, 2);
        EXPECT_EQ(caps.support, 0u);
    }
    EXPECT_EQ(waveOutOpen(activeWaveDriver(), nullptr, 0, Pcm8Format(2, 22050), nullptr, WAVE_FORMAT_QUERY),
              MMSYSERR_NOERROR);
    // There is a single device, so id 1 is already outside the list.
    EXPECT_EQ(waveOutOpen(activeWaveDriver(), nullptr, 1, Pcm8Format(1, 11025), nullptr, WAVE_FORMAT_QUERY),
              MMSYSERR_BADDEVICEID);
}

TEST(SdlDeviceList, DiskDriverReportsTheSystemOutputDevice) {
    // Set before the first driver call, because SDL reads the variable when it starts its audio.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    ASSERT_EQ(waveOutGetNumDevs(activeWaveDriver()), 1u);
    WaveOutCaps caps;
    ASSERT_EQ(waveOutGetDevCaps(activeWaveDriver(), 0, &caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.productName, "System audio output device");
}

// SDL knows no driver of this name, and the result has to look like the empty offline list: a
// count of 0 and MMSYSERR_NODRIVER for the mapper.
TEST(SdlDeviceList, WithoutAWorkingDriverThereAreNoDevices) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(waveOutGetNumDevs(activeWaveDriver()), 0u);
    WaveOutCaps caps;
    EXPECT_EQ(waveOutGetDevCaps(activeWaveDriver(), WAVE_MAPPER, &caps), MMSYSERR_NODRIVER);
}

// The driver is asked for anew in each line, because activeWaveDriver changes its answer with
// install and uninstall. TearDown uninstalls once more, so a second uninstall has to be harmless.
TEST_F(OfflineDeviceList, UninstallingGoesBackToSdl) {
    offline::install({.count = 4});
    EXPECT_EQ(waveOutGetNumDevs(activeWaveDriver()), 4u);
    offline::uninstall();
    EXPECT_FALSE(offline::installed());
    EXPECT_EQ(waveOutGetNumDevs(activeWaveDriver()), 1u);
}

}  // namespace
