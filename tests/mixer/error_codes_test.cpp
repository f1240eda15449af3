// The code of every failure of the classic entries is the one given where it is raised, beside
// the message word for word: callers need not read the text to tell the kinds apart.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "sonomerge/mixer.h"
#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

// Runs one failing call sequence per row of a table and checks both the code and the exact text of
// the Error it raises. The test body installs the row's devices, then hands the fixture itself to
// the row's action, which drives the classic entries through it. A row passes only if its action
// throws an Error. An earlier step that failed would have its own error compared instead, so the
// setup calls in an action have to succeed.
class ErrorCodes;

struct ErrorCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    platform::offline::DeviceList devices;
    std::function<void(ErrorCodes&)> action;  // runs after the devices are installed
    Errc code;
    // A std::string, so that comparing it with the const char* from what() compares text and not
    // pointers.
    std::string message;
};
// GoogleTest prints a failing parameter through this; without it the struct would be dumped as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.name; }

// The using declarations make the base's members public, since the table's lambdas are not members
// and reach them from outside.
class ErrorCodes : public PlayingMixerTest, public ::testing::WithParamInterface<ErrorCase> {
public:
    using PlayingMixerTest::Play;
    using PlayingMixerTest::session_;
    using PlayingMixerTest::Start;
    using PlayingMixerTest::StartSession;
    using PlayingMixerTest::Wave;

    // The image has to outlive the call, as the open reads from memory; a temporary passed by a
    // row lives until the call returns.
    MixWave* LoadImage(const Bytes& image) {
        platform::MMIOINFO info = MemoryFileOf(image);
        return SonomergeOpenWave(session_, &info, nullptr, OpenFromMemory);
    }
};

TEST_P(ErrorCodes, ComeFromWhereTheFailureIsRaised) {
    const ErrorCase& c = GetParam();
    Install(c.devices);
    try {
        c.action(*this);
        // Reached only when the action returns normally; FAIL records the failure and returns
        // without throwing, so the handler below is not entered.
        FAIL() << "no failure";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), c.message);
        EXPECT_EQ(error.code(), c.code);
    }
}

const ErrorCase errorCases[] = {
    {"StaleHandle",
     {},
     [](ErrorCodes& t) {
         // The handle is kept in a local so that it can still be passed on after its session has
         // ended.
         const hMixSession stale = t.StartSession();
         SonomergeEndSession(stale);
         SonomergeActivate(stale, true);
     },
     Errc::InvalidSession,
     "Invalid Session handle"},
    {"SecondSession",
     {},
     [](ErrorCodes& t) {
         t.StartSession();
         t.StartSession();
     },
     Errc::SessionExists,
     "Session already initialized"},
    {"NoDevice",
     {.count = 0},
     [](ErrorCodes& t) { t.StartSession(); },
     Errc::NoDevice,
     "No wave output devices available"},
    {"SynchronousDevice",
     {.synchronous = true},
     [](ErrorCodes& t) { t.StartSession(); },
     Errc::DeviceRefused,
     "Offline Renderer is a syncronous (blocking) wave output device.  This will not permit audio to play while "
     "other applications are running"},
    {"DeviceHeldByAMixer",
     {},
     [](ErrorCodes& t) {
         const Mixer holder;  // the offline device plays one stream at a time
         SonomergeActivate(t.StartSession(), true);
     },
     Errc::DeviceBusy,
     "Resource is already allocated to a process"},
    {"DeviceNotThere",
     {},
     [](ErrorCodes& t) {
         t.session_ = t.StartSession();
         // Changed between starting and activating, so the session starts normally and the failure
         // comes from opening the device.
         EngineProbe::Settings(*t.session_).deviceId = 5;
         SonomergeActivate(t.session_, true);
     },
     Errc::DeviceFailed,
     "Failed to open waveform output device #2"},
    {"PlayWithoutTheDevice",
     {},
     [](ErrorCodes& t) {
         t.session_ = t.StartSession();
         // Channel, wave and parameters are all supplied, leaving the omitted SonomergeActivate as
         // the cause.
         SonomergeOpenChannel(t.session_, 0, ChannelAll);
         MixPlayParams params;
         params.session = t.session_;
         params.wave = t.Wave(Pattern(10));
         SonomergePlay(&params);
     },
     Errc::DeviceNotTaken,
     "Wave device not allocated, call SonomergeActivate(hMixSession,TRUE)"},
    {"TooManyPlays",
     {},
     [](ErrorCodes& t) {
         t.Start();
         MixWave* wave = t.Wave(Pattern(10));
         // The inclusive bound allows NodePoolSize + 1 requests, one more than the pool's size,
         // and no device time is advanced between them to finish a play.
         for (int i = 0; i <= NodePoolSize; ++i) t.Play(0, wave, PlayWait);
     },
     Errc::PoolFull,
     "Not enough memory"},
    {"MissingFile",
     {},
     [](ErrorCodes& t) {
         t.Start();
         SonomergeOpenWave(t.session_, "no such.wav", nullptr, OpenFromFile);
     },
     Errc::OpenFailed,
     "Failed to open wave file no such.wav"},
    {"NotAWave",
     {},
     [](ErrorCodes& t) {
         t.Start();
         // The RIFF container is well formed but its form type is not WAVE.
         t.LoadImage(Riff("AVI ", {Chunk("fmt ", Bytes(16, 0))}));
     },
     Errc::BadWave,
     "This is not a WAVE file"},
    {"TwentyFourBits",
     {},
     [](ErrorCodes& t) {
         t.Start();
         // Thirty bytes make ten whole 3-byte samples, so the depth is what is refused; a Mixer
         // does load 24-bit PCM.
         t.LoadImage(WavImage({.bits = 24}, Bytes(30, 1)));
     },
     Errc::UnsupportedFormat,
     "File format not supported"},
    {"NoParameters",
     {},
     [](ErrorCodes& t) {
         t.Start();
         SonomergePlay(nullptr);
     },
     Errc::InvalidArgument,
     "nil parameters pointer passed to SonomergePlay"},
    {"ChannelPastTheLast",
     {},
     [](ErrorCodes& t) {
         t.Start();
         SonomergeFlushChannel(t.session_, 8, 0);
     },
     Errc::InvalidArgument,
     "Invalid channel number"},
    {"FlushOfAClosedChannel",
     {},
     [](ErrorCodes& t) {
         t.Start();
         // Start leaves channel 3 open. Once closed its number is still valid, so the flush gives
         // ChannelNotOpen where channel 8 gives InvalidArgument.
         SonomergeCloseChannel(t.session_, 3, 0);
         SonomergeFlushChannel(t.session_, 3, 0);
     },
     Errc::ChannelNotOpen,
     "The specified channel was not open"},
    {"ChannelOpenedTwice",
     {},
     [](ErrorCodes& t) {
         t.Start();
         // Start has already opened channel 2, so this single call is the second opening.
         SonomergeOpenChannel(t.session_, 2, ChannelSingle);
     },
     Errc::ChannelAlreadyOpen,
     "The channel has already been opened"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ErrorCodes, ::testing::ValuesIn(errorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
