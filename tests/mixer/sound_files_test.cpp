// What a Mixer loads from real sound files that libsndfile writes here: WAV of each width and
// float, WAVE_FORMAT_EXTENSIBLE, RF64, a data chunk before the format chunk, the sizes of a WAV
// written to a pipe, FLAC, Ogg Vorbis, Opus and MP3, and files of sox, flac, oggenc, opusenc
// and lame; each heard sample by sample as libsndfile's own reading of the file gives it,
// quantised to the nearest output sample. And damaged files,
// from memory in blocks of their own exact size (so that AddressSanitizer sees a read past the
// end): each refused with its code, the sound named.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sonomerge/mixer.h"
#include "tests/mixer/playing_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/whole_files.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

// The 32-bit samples that rounding through a float gets wrong, both full scales, and halves of
// a 16-bit step either side (to even), before a stretch of noise at every bit.
std::vector<int32_t> TestSignal(size_t samples) {
    std::vector<int32_t> values = {-1921810457, INT32_MIN, INT32_MAX, 0x18000, 0x28000, -0x18000, -0x28000, 0};
    std::mt19937 random(7);
    while (values.size() < samples) values.push_back(int32_t(random()));
    values.resize(samples);
    return values;
}

// A signal that lossy codecs keep: two tones and a little noise, at half scale.
std::vector<double> TonalSignal(size_t frames, int channels, int rate) {
    std::vector<double> values(frames * size_t(channels));
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-0.01, 0.01);
    for (size_t i = 0; i < values.size(); ++i) {
        const double t = double(i / size_t(channels)) / rate;
        values[i] =
            0.3 * std::sin(2 * M_PI * 440 * t) + 0.15 * std::sin(2 * M_PI * (1000 + 500 * (i % 2)) * t) + noise(random);
    }
    return values;
}

bool Lossy(int format) {
    const int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_VORBIS || sub == SF_FORMAT_OPUS || sub == SF_FORMAT_MPEG_LAYER_III;
}

struct CloseFile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, CloseFile>;

void WriteSound(const std::filesystem::path& path, int format, int channels, int rate, size_t frames) {
    SF_INFO info{.frames = 0, .samplerate = rate, .channels = channels, .format = format, .sections = 0, .seekable = 0};
    const SoundFile file(sf_open(path.c_str(), SFM_WRITE, &info));
    ASSERT_TRUE(file) << path << ": " << sf_strerror(nullptr);
    const int sub = format & SF_FORMAT_SUBMASK;
    if (Lossy(format)) {
        const std::vector<double> values = TonalSignal(frames, channels, rate);
        ASSERT_EQ(sf_writef_double(file.get(), values.data(), sf_count_t(frames)), sf_count_t(frames));
    } else if (sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE) {
        // Integers would be written as they are, far beyond full scale.
        std::vector<double> values;
        for (const int32_t value : TestSignal(frames * size_t(channels))) values.push_back(value / 2147483648.0);
        ASSERT_EQ(sf_writef_double(file.get(), values.data(), sf_count_t(frames)), sf_count_t(frames));
    } else {
        const std::vector<int32_t> values = TestSignal(frames * size_t(channels));
        ASSERT_EQ(sf_writef_int(file.get(), values.data(), sf_count_t(frames)), sf_count_t(frames));
    }
}

// libsndfile's own reading of the file, as doubles.
std::vector<double> ReadSound(const std::filesystem::path& path, SF_INFO& info) {
    info = {};
    const SoundFile file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return {};
    std::vector<double> values(size_t(info.frames) * size_t(info.channels));
    values.resize(size_t(sf_readf_double(file.get(), values.data(), info.frames)) * size_t(info.channels));
    return values;
}

// The output sample nearest each value, halves to even, clamped: 16-bit, or 8-bit unsigned.
Bytes Quantised(const std::vector<double>& values, int bits) {
    Bytes bytes;
    for (const double value : values) {
        if (bits == 8) {
            bytes.push_back(uint8_t(std::clamp(std::nearbyint(value * 128), -128.0, 127.0) + 128));
            continue;
        }
        Append16(bytes, uint16_t(int16_t(std::clamp(std::nearbyint(value * 32768), -32768.0, 32767.0))));
    }
    return bytes;
}

std::vector<double> MixedToMono(const std::vector<double>& stereo) {
    std::vector<double> mono;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) mono.push_back(0.5 * (stereo[i] + stereo[i + 1]));
    return mono;
}

// What a Mixer hears of the wave played alone from the first frame, frames long.
Bytes Heard(Mixer& mixer, const sonomerge::Wave& wave, size_t frames) {
    mixer.play(0, wave);
    const std::vector<std::byte> bytes = mixer.render(frames);
    const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
    return Bytes(first, first + bytes.size());
}

// The byte at offset of a RIFF image's first chunk of the id, or of its header with header.
size_t ChunkAt(const Bytes& image, const char* id) {
    for (size_t at = 12; at + 8 <= image.size();) {
        uint32_t size;
        std::memcpy(&size, &image[at + 4], 4);
        if (std::memcmp(&image[at], id, 4) == 0) return at;
        at += 8 + size + (size & 1);
    }
    return image.size();
}

void Patch32(Bytes& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The same file as another writer lays it out.
using Relayout = std::function<Bytes(const Bytes&)>;

// ffmpeg writing to a pipe cannot go back to write the sizes: RIFF and data say 0xFFFFFFFF.
Bytes AsWrittenToAPipe(const Bytes& image) {
    Bytes piped = image;
    Patch32(piped, 4, 0xFFFFFFFF);
    Patch32(piped, ChunkAt(piped, "data") + 4, 0xFFFFFFFF);
    return piped;
}

// The data chunk first, then the format chunk and whatever else the file held.
Bytes DataBeforeFormat(const Bytes& image) {
    const size_t data = ChunkAt(image, "data");
    Bytes moved(image.begin(), image.begin() + 12);
    moved.insert(moved.end(), image.begin() + long(data), image.end());
    moved.insert(moved.end(), image.begin() + 12, image.begin() + long(data));
    return moved;
}

struct FileCase {
    const char* name;
    int format;
    int channels = 1;
    int rate = 44100;
    Relayout relayout = nullptr;
    int outputBits = 16;
    bool toMono = false;  // a stereo file into a mono Mixer
};
std::ostream& operator<<(std::ostream& out, const FileCase& c) { return out << c.name; }

// Every Mixer here is offline.
class SoundFileTest : public OfflineMixerTest {
protected:
    void SetUp() override { Install(); }
};

class SoundFileLoading : public SoundFileTest, public ::testing::WithParamInterface<FileCase> {};

// 2,000 frames, 5,000 for the codecs that take a while to settle; each heard at its own rate
// in a Mixer of its channels (or mono), as libsndfile reads the same file.
TEST_P(SoundFileLoading, IsHeardAsLibsndfileReadsItQuantisedToTheNearestSample) {
    const FileCase& c = GetParam();
    const size_t frames = Lossy(c.format) ? 5000 : 2000;
    const std::filesystem::path written = Folder().path() / "written";
    WriteSound(written, c.format, c.channels, c.rate, frames);
    std::filesystem::path path = written;
    if (c.relayout) {
        const std::string bytes = ReadFileBytes(written);
        path = Folder().write("relaid", c.relayout(Bytes(bytes.begin(), bytes.end())));
    }

    SF_INFO info;
    std::vector<double> reference = ReadSound(written, info);
    ASSERT_FALSE(reference.empty());
    const int outputChannels = c.toMono ? 1 : c.channels;
    if (c.toMono) reference = MixedToMono(reference);
    const Bytes expected = Quantised(reference, c.outputBits);

    Mixer mixer({.stereo = outputChannels == 2, .rate = uint32_t(c.rate), .bits = c.outputBits, .offline = true});
    const sonomerge::Wave wave = mixer.load(path);
    ASSERT_EQ(wave.size(), expected.size());
    EXPECT_TRUE(SameStream(Heard(mixer, wave, size_t(info.frames)), expected));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SoundFileLoading,
    ::testing::Values(FileCase{"wav_u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 11025, nullptr, 8},
                      FileCase{"wav_16_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
                      FileCase{"wav_24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                      FileCase{"wav_32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2},
                      FileCase{"wav_32_into_8_bits", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 22050, nullptr, 8},
                      FileCase{"wav_float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
                      FileCase{"wav_double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
                      FileCase{"wav_double_stereo_into_mono", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, 48000, nullptr, 16,
                               true},
                      FileCase{"extensible_24_stereo", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2},
                      FileCase{"extensible_float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT},
                      FileCase{"rf64_32", SF_FORMAT_RF64 | SF_FORMAT_PCM_32, 2},
                      FileCase{"wav_written_to_a_pipe", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, AsWrittenToAPipe},
                      FileCase{"wav_data_before_format", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 44100, DataBeforeFormat},
                      FileCase{"flac_16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2},
                      FileCase{"flac_24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 48000},
                      FileCase{"ogg_vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
                      FileCase{"ogg_opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 2, 48000},
                      FileCase{"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2}),
    [](const auto& info) { return info.param.name; });

// The 32-bit sample that a pass through a float rounds the wrong way: -1,921,810,457 is
// -29,324.5004 16-bit steps, nearest -29,325.
TEST_F(SoundFileTest, ThirtyTwoBitSamplesRoundToTheNearestSixteenBitOne) {
    const std::filesystem::path path = Folder().path() / "thirty-two.wav";
    WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 11025, 8);
    Mixer mixer({.bits = 16, .offline = true});
    const Bytes heard = Heard(mixer, mixer.load(path), 8);
    EXPECT_EQ(heard, SignedSamples({-29325, -32768, 32767, 2, 2, -2, -2, 0}, 2));
}

// What other encoders write, from a WAV that libsndfile writes: each with its own headers and
// tags (an MP3's ID3 and Xing frames, Vorbis comments, sox's WAVE_FORMAT_EXTENSIBLE), heard as
// libsndfile reads the same file.
struct EncoderCase {
    const char* name;
    std::vector<std::string> command;  // {in} and {out} stand for the files
    const char* output;
};
std::ostream& operator<<(std::ostream& out, const EncoderCase& c) { return out << c.name; }

class EncodedFile : public SoundFileTest, public ::testing::WithParamInterface<EncoderCase> {};

TEST_P(EncodedFile, IsHeardAsLibsndfileReadsIt) {
    const EncoderCase& c = GetParam();
    const std::filesystem::path source = Folder().path() / "source.wav", output = Folder().path() / c.output;
    WriteSound(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 5000);
    std::vector<std::string> command;
    for (const std::string& word : c.command)
        command.push_back(word == "{in}" ? source.string() : word == "{out}" ? output.string() : word);
    const ExitStatus encoded = RunProgram(command);
    ASSERT_TRUE(encoded.exited && encoded.code == 0) << c.command[0] << " failed";

    SF_INFO info;
    const Bytes expected = Quantised(ReadSound(output, info), 16);
    ASSERT_FALSE(expected.empty());
    Mixer mixer({.stereo = info.channels == 2, .rate = uint32_t(info.samplerate), .bits = 16, .offline = true});
    const sonomerge::Wave wave = mixer.load(output);
    ASSERT_EQ(wave.size(), expected.size());
    EXPECT_TRUE(SameStream(Heard(mixer, wave, size_t(info.frames)), expected));
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, EncodedFile,
    ::testing::Values(
        EncoderCase{"sox_24_bits", {"sox", "{in}", "-b", "24", "{out}"}, "sox24.wav"},
        EncoderCase{"sox_64_bit_float", {"sox", "{in}", "-e", "floating-point", "-b", "64", "{out}"}, "sox64.wav"},
        EncoderCase{"flac", {"flac", "-s", "-f", "{in}", "-o", "{out}"}, "out.flac"},
        EncoderCase{"oggenc", {"oggenc", "-Q", "{in}", "-o", "{out}"}, "out.ogg"},
        EncoderCase{"opusenc", {"opusenc", "--quiet", "{in}", "{out}"}, "out.opus"},
        EncoderCase{"lame", {"lame", "--quiet", "{in}", "{out}"}, "out.mp3"}),
    [](const auto& info) { return info.param.name; });

// A sound of 1,000 frames written by libsndfile in the format, as bytes.
Bytes Written(const TempFolder& folder, int format, int channels = 1, int rate = 48000) {
    const std::filesystem::path path = folder.path() / "source";
    WriteSound(path, format, channels, rate, 1000);
    const std::string bytes = ReadFileBytes(path);
    return Bytes(bytes.begin(), bytes.end());
}

Bytes Cut(Bytes image, size_t size) {
    image.resize(size);
    return image;
}

Bytes Patched16(Bytes image, size_t at, uint16_t value) {
    image[at] = uint8_t(value);
    image[at + 1] = uint8_t(value >> 8);
    return image;
}

Bytes Patched32(Bytes image, size_t at, uint32_t value) {
    Patch32(image, at, value);
    return image;
}

struct DamagedCase {
    const char* name;
    std::function<Bytes(const TempFolder&)> make;
    Errc code;
    std::string message;  // after the sound's name; libsndfile's own words after kDamaged
};

const std::string kUnknown = "Not a sound file a Mixer reads: Format not recognised.";
const std::string kDamaged = "The file is damaged: ";
std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.name; }

class DamagedSound : public SoundFileTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSound, IsRefusedWithItsCodeAndNothingReadPastItsEnd) {
    const DamagedCase& c = GetParam();
    const Bytes image = c.make(Folder());
    // A block of the image's own size, so that a read past its end is one past the block.
    const std::unique_ptr<std::byte[]> block(new std::byte[image.size()]);
    std::copy(image.begin(), image.end(), reinterpret_cast<uint8_t*>(block.get()));
    Mixer mixer({.offline = true});
    try {
        mixer.load(std::span(block.get(), image.size()));
        FAIL() << "loaded";
    } catch (const Error& error) {
        EXPECT_EQ(int(error.code()), int(c.code)) << error.what();
        EXPECT_EQ(std::string(error.what()).substr(0, 21 + c.message.size()), "The image in memory: " + c.message);
    }
}

constexpr int Wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
// In libsndfile's WAV: the format chunk first, its channels at 22, its rate at 24.
constexpr size_t ChannelsAt = 22, RateAt = 24;

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSound,
    ::testing::Values(
        DamagedCase{"nothing", [](const TempFolder&) { return Bytes{}; }, Errc::UnsupportedFormat, kUnknown},
        DamagedCase{"text", [](const TempFolder&) { return Bytes(100, 'a'); }, Errc::UnsupportedFormat, kUnknown},
        DamagedCase{"riff_header_alone", [](const TempFolder& f) { return Cut(Written(f, Wav16), 12); }, Errc::BadWave,
                    kDamaged},
        DamagedCase{"wav_cut_in_its_data", [](const TempFolder& f) { return Cut(Written(f, Wav16), 1000); },
                    Errc::BadWave, "The file is cut short: its data chunk declares 2000 bytes, and 956 follow"},
        DamagedCase{"wav_huge_data_size",
                    [](const TempFolder& f) {
                        const Bytes image = Written(f, Wav16);
                        return Patched32(image, ChunkAt(image, "data") + 4, 0x7FFFFFF0);
                    },
                    Errc::BadWave, "The file is cut short: its data chunk declares 2147483632 bytes, and 2000 follow"},
        DamagedCase{"wav_huge_format_chunk",
                    [](const TempFolder& f) { return Patched32(Written(f, Wav16), 16, 0xFFFFFFF0); }, Errc::BadWave,
                    kDamaged},
        DamagedCase{"wav_no_data",
                    [](const TempFolder& f) {
                        const Bytes image = Written(f, Wav16);
                        return Cut(Patched32(image, ChunkAt(image, "data") + 4, 0), ChunkAt(image, "data") + 8);
                    },
                    Errc::BadWave, "The file holds no samples"},
        DamagedCase{"wav_zero_channels",
                    [](const TempFolder& f) { return Patched16(Written(f, Wav16), ChannelsAt, 0); }, Errc::BadWave,
                    kDamaged},
        DamagedCase{"wav_six_channels", [](const TempFolder& f) { return Written(f, Wav16, 6); },
                    Errc::UnsupportedFormat, "Cannot load a sound of 6 channels: a Mixer loads mono or stereo"},
        DamagedCase{"wav_zero_rate", [](const TempFolder& f) { return Patched32(Written(f, Wav16), RateAt, 0); },
                    Errc::BadWave, kDamaged},
        DamagedCase{"wav_rate_below_the_resampled_floor", [](const TempFolder& f) { return Written(f, Wav16, 1, 188); },
                    Errc::UnsupportedFormat,
                    "Cannot resample a wave of 188 samples per second: a Mixer resamples rates of 1000 and above"},
        DamagedCase{"flac_cut",
                    [](const TempFolder& f) {
                        const Bytes image = Written(f, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
                        return Cut(image, image.size() / 2);
                    },
                    Errc::BadWave, kDamaged},
        DamagedCase{"flac_huge_declared_length",
                    [](const TempFolder& f) {
                        // STREAMINFO's 36-bit sample count, from bit 4 of byte 21 on: all ones.
                        Bytes image = Written(f, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
                        image[21] |= 0x0F;
                        for (size_t i = 22; i < 26; ++i) image[i] = 0xFF;
                        return image;
                    },
                    Errc::BadWave, "The file is cut short: it declares 68719476735 frames, and 1000 decode"},
        DamagedCase{"flac_magic_alone",
                    [](const TempFolder&) {
                        Bytes image = {'f', 'L', 'a', 'C'};
                        image.resize(64, 0xFF);
                        return image;
                    },
                    Errc::BadWave, kDamaged},
        DamagedCase{"ogg_vorbis_cut",
                    [](const TempFolder& f) {
                        const Bytes image = Written(f, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
                        return Cut(image, image.size() / 2);
                    },
                    Errc::BadWave, kDamaged},
        DamagedCase{"ogg_opus_cut",
                    [](const TempFolder& f) {
                        const Bytes image = Written(f, SF_FORMAT_OGG | SF_FORMAT_OPUS);
                        return Cut(image, image.size() / 2);
                    },
                    Errc::BadWave, kDamaged},
        DamagedCase{"mp3_cut",
                    [](const TempFolder& f) {
                        const Bytes image = Written(f, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
                        return Cut(image, image.size() / 2);
                    },
                    Errc::BadWave, kDamaged}),
    [](const auto& info) { return info.param.name; });

}  // namespace
