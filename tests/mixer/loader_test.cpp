/*
 * Loads waves through SonomergeOpenWave from a file, a memory image or a program resource, and
 * checks the samples, name and format that come back, or the exact text of the refusal. The last
 * argument of that call decides what its source pointer means: a path, an MMIOINFO, or a resource
 * name or number. A fixture starts a session before each test and wraps the file and memory routes
 * in helpers. Broken images sit in one table whose cases go down both routes, and a test that
 * loads a wave frees it through the same session.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine_probe.h"
#include "platform/riff_file.h"
#include "tests/mixer/mixer_fixture.h"
#include "tests/support/wav_builder.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using namespace testing_support;

// A session whose output is 8-bit mono at 11,025 samples per second.
class WaveLoading : public OfflineMixerTest {
protected:
    void SetUp() override { session_ = StartSession(); }

    // The image goes through a real file in the test's folder. The caller owns the wave that comes
    // back and has to free it.
    MixWave* LoadFile(const Bytes& image, const std::string& name = "wave.wav") {
        const std::string path = Folder().write(name, image);
        return SonomergeOpenWave(session_, path.c_str(), nullptr, OpenFromFile);
    }
    MixWave* LoadMemory(const Bytes& image) {
        platform::MMIOINFO info = MemoryFileOf(image);
        return SonomergeOpenWave(session_, &info, nullptr, OpenFromMemory);
    }
    // Copies what the wave holds after loading, which is in the session's output format and may
    // differ from the bytes in the file.
    static Bytes Samples(const MixWave* wave) {
        return Bytes(wave->header.data, wave->header.data + wave->header.bufferLength);
    }

    hMixSession session_ = nullptr;
};

const char* const kOutOfMemory =
    "Unable to allocate memory for waveform data.  Try making more memory available by closing other applications.";
// Stands above kResourceImage, which is built from it: objects at namespace scope in one file are
// initialised from top to bottom.
const Bytes kSamples = Pattern(100);
// The plain 16-byte record, which tests below cut to 10 or 14 bytes or lengthen to 18.
const Bytes kMonoFormat = FormatRecord({});

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores only.
struct LoadFailureCase {
    const char* name;
    Bytes image;
    const char* message;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of LoadFailureCase.
// It keeps a failed case from being printed as raw bytes.
void PrintTo(const LoadFailureCase& c, std::ostream* os) { *os << c.name; }

class WaveLoadingFailure : public WaveLoading, public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(WaveLoadingFailure, FromAFileAndFromMemory) {
    const LoadFailureCase& c = GetParam();
    EXPECT_EQ(FailureOf([&] { LoadFile(c.image); }), c.message);
    EXPECT_EQ(FailureOf([&] { LoadMemory(c.image); }), c.message);
}

// The data chunk comes first so that nothing follows the cut format. With a chunk behind it, the
// missing bytes would be read from there, as the test of the 14-byte format shows.
Bytes ShortFormatAtTheEnd() {
    // The RIFF chunk ends within the 16 format bytes, and so does the file.
    return Riff("WAVE", {Chunk("data", kSamples), Chunk("fmt ", Bytes(kMonoFormat.begin(), kMonoFormat.begin() + 10))});
}

// A third argument to Chunk is the size it claims: 101 for 100 bytes present is the smallest
// overrun, and the two huge claims must fail as a read, not as an allocation. The float case also
// has 32 bits but gets the PCM message, so the tag is judged before the bit depth. One byte of
// 16-bit sound holds no whole frame. At 5 Hz, 121,740 frames times 2,205 make 268,436,700 bytes,
// just over the 268,435,456 allowed; one frame fewer would fit. The 16-bit case has twice the
// bytes for the same frames.
INSTANTIATE_TEST_SUITE_P(
    Messages, WaveLoadingFailure,
    ::testing::Values(
        LoadFailureCase{"other_riff_form", Riff("AVI ", {Chunk("fmt ", kMonoFormat), Chunk("data", kSamples)}),
                        "This is not a WAVE file"},
        LoadFailureCase{"not_riff_at_all", Bytes(64, 'x'), "This is not a WAVE file"},
        LoadFailureCase{"empty_image", Bytes{}, "This is not a WAVE file"},
        LoadFailureCase{"no_format_chunk", Riff("WAVE", {Chunk("data", kSamples)}), "WAVE file is corrupted"},
        LoadFailureCase{"short_format_at_the_end", ShortFormatAtTheEnd(), "Failed to read format chunk"},
        LoadFailureCase{"not_pcm", WavImage({.tag = 2}, kSamples), "The file is not a PCM file"},
        LoadFailureCase{"no_data_chunk", Riff("WAVE", {Chunk("fmt ", kMonoFormat), Chunk("LIST", Bytes(8, 0))}),
                        "WAVE file has no data chunk"},
        LoadFailureCase{"empty_data_chunk", WavImage({}, {}), "The data chunk has no data"},
        LoadFailureCase{"data_beyond_the_file",
                        Riff("WAVE", {Chunk("fmt ", kMonoFormat), Chunk("data", kSamples, 101)}),
                        "Failed to read data chunk"},
        LoadFailureCase{"data_claiming_two_gigabytes",
                        Riff("WAVE", {Chunk("fmt ", kMonoFormat), Chunk("data", kSamples, 0x7FFFFFF0u)}),
                        "Failed to read data chunk"},
        LoadFailureCase{"data_claiming_four_gigabytes",
                        Riff("WAVE", {Chunk("fmt ", kMonoFormat), Chunk("data", kSamples, 0xFFFFFFFFu)}),
                        "Failed to read data chunk"},
        LoadFailureCase{"twenty_four_bits", WavImage({.bits = 24}, Bytes(99, 1)), "File format not supported"},
        // What only a Mixer loads.
        LoadFailureCase{"thirty_two_bits", WavImage({.bits = 32}, Bytes(99, 1)), "File format not supported"},
        LoadFailureCase{"float", WavImage({.bits = 32, .tag = 3}, Bytes(99, 1)), "The file is not a PCM file"},
        LoadFailureCase{
            "extensible_pcm",
            Riff("WAVE", {Chunk("fmt ", ExtensibleFormatRecord({.bits = 16}, 1, 16)), Chunk("data", Bytes(99, 1))}),
            "The file is not a PCM file"},
        LoadFailureCase{"three_channels", WavImage({.channels = 3}, Bytes(99, 1)), "File format not supported"},
        LoadFailureCase{"rate_zero", WavImage({.rate = 0}, Bytes(99, 1)), "File format not supported"},
        LoadFailureCase{"single_sixteen_bit_byte", WavImage({.bits = 16}, Bytes(1, 1)), kOutOfMemory},
        // 190 KB at 1 Hz would be raised to 2 GB; at 5 Hz each frame is repeated 2,205 times,
        // and 121,740 frames are the fewest that exceed 256 MiB.
        LoadFailureCase{"raised_to_two_gigabytes", WavImage({.rate = 1}, Bytes(190000, 1)), kOutOfMemory},
        LoadFailureCase{"raised_just_beyond_the_size_limit", WavImage({.rate = 5}, Bytes(121740, 1)), kOutOfMemory},
        LoadFailureCase{"sixteen_bits_raised_beyond_the_size_limit",
                        WavImage({.rate = 5, .bits = 16}, Bytes(243480, 1)), kOutOfMemory}),
    [](const auto& info) { return info.param.name; });

// The relative path is quoted unchanged, not expanded to a full one.
TEST_F(WaveLoading, MissingFileNamesThePathAsGiven) {
    EXPECT_EQ(FailureOf([&] { SonomergeOpenWave(session_, "no/such/file.wav", nullptr, OpenFromFile); }),
              "Failed to open wave file no/such/file.wav");
}

// The default image already has the session's format, so no conversion may touch a byte. Flags and
// loops are zero because the wave has not been played.
TEST_F(WaveLoading, OutputFormatWaveIsKeptAsRead) {
    MixWave* wave = LoadFile(WavImage({}, kSamples));
    EXPECT_EQ(Samples(wave), kSamples);
    EXPECT_EQ(wave->header.bufferLength, kSamples.size());
    EXPECT_EQ(wave->fileFormat.samplesPerSec, 11025u);
    EXPECT_EQ(wave->header.flags, 0u);
    EXPECT_EQ(wave->header.loops, 0u);
    SonomergeFreeWave(session_, wave);
}

TEST_F(WaveLoading, EighteenByteFormatChunkLoads) {
    Bytes format = kMonoFormat;
    format.insert(format.end(), {0, 0});  // the extension size word
    MixWave* wave = LoadFile(Riff("WAVE", {Chunk("fmt ", format), Chunk("data", kSamples)}));
    EXPECT_EQ(Samples(wave), kSamples);
    SonomergeFreeWave(session_, wave);
}

TEST_F(WaveLoading, ShortFormatChunkTakesItsMissingBytesFromWhatFollows) {
    // 14 format bytes; the next chunk's id begins with 8, 0: read as 8 bits per sample.
    Bytes format(kMonoFormat.begin(), kMonoFormat.begin() + 14);
    // The explicit length of 4 is needed because the id contains a zero byte, at which a plain
    // literal would end. Reading past the short format must not lose the place either: the empty
    // chunk is still skipped and the data found.
    MixWave* wave = LoadFile(
        Riff("WAVE", {Chunk("fmt ", format), Chunk(std::string("\x08\x00xx", 4), {}), Chunk("data", kSamples)}));
    EXPECT_EQ(wave->fileFormat.bitsPerSample, 8);
    EXPECT_EQ(Samples(wave), kSamples);
    SonomergeFreeWave(session_, wave);
}

TEST_F(WaveLoading, ChunksBeforeAndBetweenAreSkipped) {
    // The first chunk has an odd length, which RIFF pads to an even one, so the search must step
    // over the pad byte as well.
    MixWave* wave = LoadFile(Riff("WAVE", {Chunk("LIST", Bytes(5, 1)), Chunk("fmt ", kMonoFormat),
                                           Chunk("fact", Bytes(4, 0)), Chunk("data", kSamples)}));
    EXPECT_EQ(Samples(wave), kSamples);
    SonomergeFreeWave(session_, wave);
}

TEST_F(WaveLoading, SixteenBitStereoIsConvertedToTheOutputFormat) {
    Bytes samples;
    // Written low byte first, so the low half is the left sample.
    for (int frame = 0; frame < 8; ++frame) Append32(samples, 0x40003000);  // left 0x3000, right 0x4000
    MixWave* wave = LoadFile(WavImage({.channels = 2, .rate = 22050, .bits = 16}, samples));
    // Halving the rate turns 8 frames into 4. Each 16-bit sample keeps its high byte and is
    // shifted to unsigned by 128: 0x30 gives 176, 0x40 gives 192, and their mean is 184. All
    // frames are alike, so the result does not depend on how frames are dropped or merged.
    EXPECT_EQ(Samples(wave), Bytes(4, uint8_t((0x30 + 128 + 0x40 + 128) / 2)));
    EXPECT_EQ(wave->fileFormat.channels, 2);  // the file's format, not the samples'
    SonomergeFreeWave(session_, wave);
}

TEST_F(WaveLoading, NameIsTheFirstFifteenCharactersOfThePathAsGiven) {
    // The file name alone has 20 characters, so the path is sure to be cut. The fifteen are
    // counted from the start of the whole path, folder included.
    const std::string path = Folder().write("a-long-file-name.wav", WavImage({}, kSamples));
    MixWave* wave = SonomergeOpenWave(session_, path.c_str(), nullptr, OpenFromFile);
    EXPECT_EQ(std::string(wave->name), path.substr(0, 15));
    SonomergeFreeWave(session_, wave);
}

TEST_F(WaveLoading, MemoryFileIsCopiedAndLeftUnchanged) {
    const Bytes image = WavImage({}, kSamples);
    platform::MMIOINFO info;
    info.fccIOProc = platform::FOURCC_MEM;
    info.pchBuffer = image.data();
    info.cchBuffer = int32_t(image.size());
    // A marker value: any result written back into the caller's struct would replace it.
    info.wErrorRet = 99;
    MixWave* wave = SonomergeOpenWave(session_, &info, nullptr, OpenFromMemory);
    EXPECT_EQ(info.wErrorRet, 99);
    EXPECT_EQ(Samples(wave), kSamples);
    EXPECT_STREQ(wave->name, "memory");
    SonomergeFreeWave(session_, wave);
}

TEST_F(WaveLoading, BadMemoryFileIsRefusedWithTheOpenError) {
    platform::MMIOINFO info;  // no "MEM " procedure
    EXPECT_EQ(FailureOf([&] { SonomergeOpenWave(session_, &info, nullptr, OpenFromMemory); }),
              "Failed to open memory file, mmioOpen error=272.#13May need to make sure memory is read-write");
    // A null pointer gets the same text and number as a struct without the procedure. The #13 is
    // literally part of the message, not a line break.
    EXPECT_EQ(FailureOf([&] { SonomergeOpenWave(session_, nullptr, nullptr, OpenFromMemory); }),
              "Failed to open memory file, mmioOpen error=272.#13May need to make sure memory is read-write");
}

const Bytes kResourceImage = WavImage({}, kSamples);
// An entry is found by name or by number: the named ones have number 0, the numbered one a null
// name. The last can be found but has no bytes.
const std::array<platform::ResourceEntry, 3> kResources{{
    {"WAVE", "click", 0, kResourceImage},
    {"WAVE", nullptr, 7, kResourceImage},
    {"WAVE", "empty", 0, {}},
}};
const platform::ResourceModule kModule{kResources};

TEST_F(WaveLoading, ResourcesByNameAndByNumber) {
    MixWave* byName = SonomergeOpenWave(session_, "click", &kModule, OpenFromResource);
    EXPECT_EQ(Samples(byName), kSamples);
    EXPECT_STREQ(byName->name, "click");
    // The number travels in the argument that otherwise holds the name, and the wave is then named
    // after it.
    MixWave* byNumber = SonomergeOpenWave(session_, platform::MAKEINTRESOURCE(7), &kModule, OpenFromResource);
    EXPECT_EQ(Samples(byNumber), kSamples);
    EXPECT_STREQ(byNumber->name, "res#7");
    SonomergeFreeWave(session_, byName);
    SonomergeFreeWave(session_, byNumber);
}

TEST_F(WaveLoading, MissingResourcesAreNamed) {
    EXPECT_EQ(FailureOf([&] { SonomergeOpenWave(session_, platform::MAKEINTRESOURCE(8), &kModule, OpenFromResource); }),
              "Failed to open \"WAVE\" resource 8");
    EXPECT_EQ(FailureOf([&] { SonomergeOpenWave(session_, "missing", &kModule, OpenFromResource); }),
              "Failed to open \"WAVE\" resource missing");
    // This entry exists, so the search succeeds and the failure comes one step later, with a
    // message that does not name the resource.
    EXPECT_EQ(FailureOf([&] { SonomergeOpenWave(session_, "empty", &kModule, OpenFromResource); }),
              "Failed to lock \"WAVE\" resource");
}

// A null module means the program's own. The same request fails before that module is set and
// succeeds after it, so this test relies on none being set when it starts.
TEST_F(WaveLoading, MissingResourceNumberSevenInTheProgramsModule) {
    EXPECT_EQ(FailureOf([&] { SonomergeOpenWave(session_, platform::MAKEINTRESOURCE(7), nullptr, OpenFromResource); }),
              "Failed to open \"WAVE\" resource 7");
    platform::SetProgramModule(&kModule);
    MixWave* wave = SonomergeOpenWave(session_, platform::MAKEINTRESOURCE(7), nullptr, OpenFromResource);
    EXPECT_STREQ(wave->name, "res#7");
    SonomergeFreeWave(session_, wave);
    // The module is set for the whole program rather than for the session, so it has to be cleared
    // or later tests would find its resources.
    platform::SetProgramModule(nullptr);
}

// The second check proves the order: a missing file would have its own message, but the device is
// asked about the format before the source is opened.
TEST_F(WaveLoading, RefusedFormatQueryFailsEveryLoadFirst) {
    EngineProbe::Settings(*session_).deviceId = 5;  // a device the driver does not have
    EXPECT_EQ(FailureOf([&] { LoadFile(WavImage({}, kSamples)); }), "The waveform device can´t play this format");
    EXPECT_EQ(FailureOf([&] { SonomergeOpenWave(session_, "no/such/file.wav", nullptr, OpenFromFile); }),
              "The waveform device can´t play this format");
}

// A null wave is reported as an error, not quietly ignored as free() would do.
TEST_F(WaveLoading, FreeingNothingIsRefused) {
    EXPECT_EQ(FailureOf([&] { SonomergeFreeWave(session_, nullptr); }), "The given pointer was not valid");
}

}  // namespace
