// Streams on an offline Mixer: sound files played while they are read, decoded in step with
// render(). A stream sounds as the loaded wave of the same file, loops from its loop start,
// stops, ends with its completion at its last frame, and ends with an error notice on a damaged
// file; its memory is its ring, however long it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mixer_state.h"
#include "sample_coding.h"
#include "sonomerge/mixer.h"
#include "tests/mixer/playing_fixture.h"
#include "tests/mixer/sound_file_writer.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

Bytes Rendered(Mixer& mixer, size_t frames) {
    const std::vector<std::byte> out = mixer.render(frames);
    const auto* first = reinterpret_cast<const uint8_t*>(out.data());
    return Bytes(first, first + out.size());
}

size_t FrameBytes(const Mixer& mixer) { return mixer.settings().channels * mixer.settings().bitsPerSample / 8; }

// The completion's report, and the frame it came at.
struct Ending {
    std::optional<StreamEnd> end;
    uint64_t frame = 0;
};

StreamCompletion Recorder(Ending& ending, const Mixer& mixer) {
    return [&ending, &mixer](const StreamEnd& end) {
        ending.end = end;
        ending.frame = mixer.renderedFrames();
    };
}

class FileStream : public ::testing::Test {
protected:
    FileStream() : config_("XDG_CONFIG_HOME", folder_.path().string()) {}

    std::filesystem::path Write(const std::string& name, const SoundFileFormat& format,
                                const std::vector<int16_t>& samples) const {
        const std::filesystem::path file = folder_.path() / name;
        WriteSoundFile(file, format, samples);
        return file;
    }

    TempFolder folder_;
    ScopedEnvironment config_;
};

struct LoadedCase {
    const char* name;
    MixerOptions output;
    SoundFileFormat file;
    float volume = 1;
    float pan = 0;
};

const LoadedCase LoadedCases[] = {
    {"wav of the output format", {.stereo = true, .rate = 44100, .bits = 16, .offline = true}, {WavPcm16, 2, 44100}},
    {"wav mixed down into 8-bit mono", {.offline = true}, {WavPcm16, 2, 11025}},
    {"mono wav doubled, resampled", {.stereo = true, .rate = 44100, .bits = 16, .offline = true}, {WavPcm16, 1, 22050}},
    {"stereo wav resampled down", {.stereo = true, .rate = 22050, .bits = 16, .offline = true}, {WavPcm16, 2, 48000}},
    {"24-bit wav, 8-bit output",
     {.stereo = true, .rate = 44100, .offline = true},
     {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100}},
    {"flac at a volume and pan",
     {.stereo = true, .rate = 44100, .bits = 16, .offline = true},
     {FlacPcm16, 2, 44100},
     0.6f,
     -0.4f},
    {"resampled flac into 8 bits", {.stereo = true, .rate = 32000, .offline = true}, {FlacPcm16, 1, 44100}, 0.8f, 0.5f},
};

// Every frame is the one the play of the loaded wave sounds; the stream ends at the wave's last
// frame, and its completion is called there.
TEST_F(FileStream, SoundsAsTheLoadedWaveOfTheSameFile) {
    for (const LoadedCase& c : LoadedCases) {
        SCOPED_TRACE(c.name);
        const SoundFileFormat& format = c.file;
        const auto streamed = Write("streamed", format, Tones(30011, format.channels, format.rate));

        Mixer loader(c.output);
        const sonomerge::Wave wave = loader.load(streamed);
        const size_t frameBytes = FrameBytes(loader);
        const size_t frames = wave.size() / frameBytes;
        loader.play(0, wave, {.volume = c.volume, .pan = c.pan});
        const Bytes expected = Rendered(loader, frames + 100);

        Mixer mixer(c.output);
        Ending ending;
        const Stream stream = mixer.stream(streamed, {.volume = c.volume, .pan = c.pan}, Recorder(ending, mixer));
        EXPECT_EQ(stream.length(), frames);
        EXPECT_TRUE(stream.active());
        const Bytes heard = Rendered(mixer, frames + 100);
        EXPECT_TRUE(SameStream(heard, expected));
        ASSERT_TRUE(ending.end.has_value());
        EXPECT_FALSE(ending.end->failed()) << ending.end->error;
        EXPECT_EQ(ending.end->underrunFrames, 0u);
        EXPECT_EQ(ending.frame, frames);
        EXPECT_FALSE(stream.active());
        EXPECT_FALSE(mixer.sounding());
    }
}

// The lossy codecs: each frame is the output sample nearest the one libsndfile decodes.
TEST_F(FileStream, LossyFilesSoundAsLibsndfileDecodesThem) {
    const struct {
        const char* name;
        SoundFileFormat format;
    } cases[] = {{"ogg vorbis", {OggVorbis, 2, 44100}}, {"opus", {OggOpus, 1, 48000}}, {"mp3", {Mp3, 2, 44100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = Write("lossy", c.format, Tones(20000, c.format.channels, c.format.rate));
        SF_INFO info;
        const std::vector<double> decoded = ReadSoundFile(file, info);
        const size_t frames = decoded.size() / size_t(info.channels);
        Bytes expected(decoded.size() * 2);
        for (size_t i = 0; i < decoded.size(); ++i) {
            const int16_t sample = QuantiseSigned16(decoded[i]);
            std::memcpy(expected.data() + 2 * i, &sample, 2);
        }

        Mixer mixer({.stereo = info.channels == 2, .rate = uint32_t(info.samplerate), .bits = 16, .offline = true});
        Ending ending;
        mixer.stream(file, {}, Recorder(ending, mixer));
        EXPECT_TRUE(SameStream(Rendered(mixer, frames), expected));
        Rendered(mixer, 1);
        ASSERT_TRUE(ending.end.has_value());
        EXPECT_FALSE(ending.end->failed()) << ending.end->error;
        EXPECT_EQ(ending.frame, frames);
    }
}

// Loops play the stretch from the loop start to the end again; position() tells the frame of
// the file being mixed, length() the file's frames; an endless stream keeps nothing busy.
TEST_F(FileStream, LoopsFromTheLoopStart) {
    constexpr size_t Frames = 5000, LoopStart = 1200;
    const std::vector<int16_t> samples = Tones(Frames, 2, 44100);
    const auto file = Write("loop.wav", {WavPcm16, 2, 44100}, samples);
    Mixer mixer({.stereo = true, .rate = 44100, .bits = 16, .offline = true});
    Ending ending;
    const Stream stream = mixer.stream(file, {.loops = 2, .loopStartFrame = LoopStart}, Recorder(ending, mixer));
    EXPECT_TRUE(mixer.busy());
    EXPECT_EQ(stream.position(), 0u);
    EXPECT_EQ(stream.length(), Frames);

    const auto bytesOf = [&](size_t from, size_t to) {
        const auto* first = reinterpret_cast<const uint8_t*>(samples.data());
        return Bytes(first + from * 4, first + to * 4);
    };
    Bytes heard = Rendered(mixer, Frames + 100);
    EXPECT_EQ(stream.position(), LoopStart + 100);
    heard = Concat({heard, Rendered(mixer, 2 * (Frames - LoopStart) - 100 + 50)});
    const Bytes expected =
        Concat({bytesOf(0, Frames), bytesOf(LoopStart, Frames), bytesOf(LoopStart, Frames), Bytes(50 * 4, 0)});
    EXPECT_TRUE(SameStream(heard, expected));
    ASSERT_TRUE(ending.end.has_value());
    EXPECT_EQ(ending.frame, Frames + 2 * (Frames - LoopStart));

    const Stream endless = mixer.stream(file, {.loops = PlayOptions::endless, .loopStartFrame = LoopStart});
    EXPECT_FALSE(mixer.busy());
    EXPECT_TRUE(mixer.sounding());
    Rendered(mixer, Frames + 7 * (Frames - LoopStart) + 30);
    EXPECT_EQ(endless.position(), LoopStart + 30);
    EXPECT_TRUE(endless.active());
}

// A change of volume is heard from the next frame rendered, as a play's is without a ramp; a stop
// silences the stream from there on and calls no completion.
TEST_F(FileStream, VolumeAndStopTakeEffectAtTheNextFrame) {
    const std::vector<int16_t> samples = Tones(9000, 2, 44100);
    const auto file = Write("voice.wav", {WavPcm16, 2, 44100}, samples);
    const MixerOptions options{.stereo = true, .rate = 44100, .bits = 16, .offline = true, .rampMs = 0};

    Mixer loader(options);
    const sonomerge::Wave wave = loader.load(file);
    Play play = loader.play(0, wave);
    Bytes expected = Rendered(loader, 1000);
    play.setVolume(0.3f);
    play.setPan(0.7f);
    expected = Concat({expected, Rendered(loader, 1000)});
    play.stop();
    expected = Concat({expected, Rendered(loader, 1000)});

    Mixer mixer(options);
    bool announced = false;
    Stream stream = mixer.stream(file, {}, [&](const StreamEnd&) { announced = true; });
    Bytes heard = Rendered(mixer, 1000);
    stream.setVolume(0.3f);
    stream.setPan(0.7f);
    EXPECT_FLOAT_EQ(stream.volume(), 0.3f);
    heard = Concat({heard, Rendered(mixer, 1000)});
    EXPECT_EQ(stream.position(), 2000u);
    stream.stop();
    EXPECT_FALSE(stream.active());
    heard = Concat({heard, Rendered(mixer, 1000)});
    EXPECT_TRUE(SameStream(heard, expected));
    Rendered(mixer, 10000);
    EXPECT_FALSE(announced);
    EXPECT_EQ(stream.position(), 0u);
    EXPECT_THROW(stream.setVolume(1.5f), Error);
    stream.stop();  // an ended stream is left be
}

// Beside plays, a stream adds to their mix as one more play of the same samples would.
TEST_F(FileStream, MixesBesideThePlays) {
    const auto streamed = Write("music.wav", {WavPcm16, 2, 44100}, Tones(12000, 2, 44100));
    const auto effect = Write("effect.wav", {WavPcm16, 1, 44100}, Tones(7000, 1, 44100));
    const MixerOptions options{.stereo = true, .rate = 44100, .bits = 16, .offline = true};

    Mixer reference(options);
    const sonomerge::Wave music = reference.load(streamed), hit = reference.load(effect);
    reference.play(0, music, {.volume = 0.5f});
    Bytes expected = Rendered(reference, 3000);
    reference.play(1, hit);
    expected = Concat({expected, Rendered(reference, 9000)});

    Mixer mixer(options);
    const sonomerge::Wave hitToo = mixer.load(effect);
    mixer.stream(streamed, {.volume = 0.5f});
    Bytes heard = Rendered(mixer, 3000);
    mixer.play(1, hitToo);
    heard = Concat({heard, Rendered(mixer, 9000)});
    EXPECT_TRUE(SameStream(heard, expected));
}

// The decoding runs in step with render(): the same calls give the same bytes, however the
// frames are cut into renders, a resampled file included.
TEST_F(FileStream, RendersTheSameBytesInAnyPieces) {
    const auto file = Write("piece.flac", {FlacPcm16, 2, 22050}, Tones(20000, 2, 22050));
    const MixerOptions options{.stereo = true, .rate = 44100, .bits = 16, .offline = true};
    Mixer whole(options);
    whole.stream(file, {.loops = 1, .loopStartFrame = 333});
    const Bytes expected = Rendered(whole, 90000);
    for (const size_t piece : {1u, 37u, 1024u, 65536u}) {
        SCOPED_TRACE(piece);
        Mixer mixer(options);
        mixer.stream(file, {.loops = 1, .loopStartFrame = 333});
        Bytes heard;
        while (heard.size() < expected.size()) {
            const Bytes part = Rendered(mixer, std::min(piece, (expected.size() - heard.size()) / 4));
            heard.insert(heard.end(), part.begin(), part.end());
        }
        EXPECT_TRUE(SameStream(heard, expected));
    }
}

// An hour of endless music holds no more than its ring: the decoder never runs further ahead
// than the ring's capacity, which does not grow.
TEST_F(FileStream, MemoryStaysFlatForAnHour) {
    const auto file = Write("hour.wav", {WavPcm16, 1, 11025}, Tones(11025, 1, 11025));
    Mixer mixer({.rate = 11025, .offline = true});
    const Stream stream = mixer.stream(file, {.loops = PlayOptions::endless});
    const StreamRing& ring = detail::MixerAccess::RingOf(stream);
    const size_t capacity = ring.Capacity();
    EXPECT_LE(capacity, size_t(64) << 10);
    for (int minute = 0; minute < 60; ++minute) {
        Rendered(mixer, 60 * 11025);
        ASSERT_LE(ring.Held(), capacity);
        ASSERT_EQ(ring.Capacity(), capacity);
    }
    EXPECT_EQ(ring.Read(), uint64_t(3600) * 11025);
    EXPECT_LE(ring.Written(), ring.Read() + capacity);
    EXPECT_EQ(stream.position(), 0u);
    EXPECT_EQ(stream.underrunFrames(), 0u);
}

// What a stream cannot play is refused at once, with the kind of failure and the file named.
TEST_F(FileStream, RefusesWhatItCannotPlay) {
    const auto wav = Write("short.wav", {WavPcm16, 2, 44100}, Tones(1000, 2, 44100));
    const auto threeChannels = Write("three.wav", {WavPcm16, 3, 44100}, Tones(1000, 3, 44100));
    const auto lowRate = Write("low.wav", {WavPcm16, 1, 500}, Tones(1000, 1, 500));
    std::filesystem::create_directory(folder_.path() / "folder");
    const auto text = folder_.write("notes.ogg", std::string(5000, 'x'));
    const auto empty = folder_.write("empty.wav", std::string());
    const auto noChannels = folder_.write("none.wav", WavImage({.channels = 0}, Pattern(100)));
    const struct {
        const char* name;
        std::filesystem::path file;
        StreamOptions options;
        Errc code;
    } cases[] = {
        {"a missing file", folder_.path() / "missing.flac", {}, Errc::OpenFailed},
        {"a folder", folder_.path() / "folder", {}, Errc::OpenFailed},
        {"text", text, {}, Errc::UnsupportedFormat},
        {"an empty file", empty, {}, Errc::UnsupportedFormat},
        {"no channels", noChannels, {}, Errc::BadWave},
        {"three channels", threeChannels, {}, Errc::UnsupportedFormat},
        {"a rate too low to resample", lowRate, {}, Errc::UnsupportedFormat},
        {"a loop start at the end", wav, {.loops = 1, .loopStartFrame = 1000}, Errc::InvalidArgument},
        {"a volume out of range", wav, {.volume = 1.5f}, Errc::InvalidArgument},
    };
    Mixer mixer({.stereo = true, .bits = 16, .offline = true});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            mixer.stream(c.file, c.options);
            ADD_FAILURE() << "no failure";
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), c.code) << error.what();
            if (c.code != Errc::InvalidArgument || c.options.loops) {
                EXPECT_NE(std::string(error.what()).find(c.file.filename().string()), std::string::npos)
                    << error.what();
            }
        }
    }
    EXPECT_FALSE(mixer.sounding());
    std::vector<Stream> streams;
    for (int i = 0; i < 16; ++i) streams.push_back(mixer.stream(wav));
    EXPECT_THROW(
        {
            try {
                mixer.stream(wav);
            } catch (const Error& error) {
                EXPECT_EQ(error.code(), Errc::PoolFull);
                throw;
            }
        },
        Error);
}

// A file damaged past its header ends its stream with an error notice that says so, once the
// frames before the damage are heard; none crashes or hangs the render.
TEST_F(FileStream, DamagedFilesEndWithAnErrorNotice) {
    const std::vector<int16_t> samples = Tones(30000, 2, 44100);
    const auto bytesOf = [&](const std::string& name, const SoundFileFormat& format) {
        const auto file = Write(name, format, samples);
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string flac = bytesOf("whole.flac", {FlacPcm16, 2, 44100});
    const std::string ogg = bytesOf("whole.ogg", {OggVorbis, 2, 44100});
    const std::string mp3 = bytesOf("whole.mp3", {Mp3, 2, 44100});
    const std::string wav = bytesOf("whole.wav", {WavPcm16, 2, 44100});
    std::string huge = wav;
    const size_t data = huge.find("data");
    for (size_t i = 0; i < 4; ++i) huge[data + 4 + i] = char(i == 3 ? 0x7F : 0xF0);
    std::string scrambled = flac;
    for (size_t i = flac.size() / 3; i < flac.size(); i += 7) scrambled[i] = char(scrambled[i] ^ 0x5A);
    const struct {
        const char* name;
        std::string bytes;
        bool mustFail;  // else the damage may only cut it short
    } cases[] = {
        {"wav cut in half", wav.substr(0, wav.size() / 2), true},
        {"wav declaring 2 GiB of data", huge, true},
        {"flac cut in half", flac.substr(0, flac.size() / 2), true},
        {"flac scrambled past its start", scrambled, true},
        {"ogg cut in half", ogg.substr(0, ogg.size() / 2), false},
        {"mp3 cut in half", mp3.substr(0, mp3.size() / 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder_.write("damaged", c.bytes);
        Mixer mixer({.stereo = true, .bits = 16, .offline = true});
        Ending ending;
        try {
            mixer.stream(file, {.loops = 3}, Recorder(ending, mixer));
        } catch (const Error& error) {
            EXPECT_TRUE(error.code() == Errc::BadWave || error.code() == Errc::UnsupportedFormat) << error.what();
            continue;
        }
        const Bytes heard = Rendered(mixer, 4 * 30000 + 1000);
        ASSERT_TRUE(ending.end.has_value()) << "the stream never ended";
        // What was there before the damage was heard.
        EXPECT_GT(ending.frame, 0u);
        if (c.mustFail) {
            EXPECT_TRUE(ending.end->failed());
        }
        if (ending.end->failed()) {
            EXPECT_TRUE(ending.end->error.find("damaged") != std::string::npos ||
                        ending.end->error.find("cut short") != std::string::npos)
                << ending.end->error;
            EXPECT_NE(ending.end->error.find(file.filename().string()), std::string::npos) << ending.end->error;
        }
        EXPECT_FALSE(mixer.sounding());
    }
}

}  // namespace
