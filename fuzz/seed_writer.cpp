// Writes the binary seeds of the WAV, sound file, BMP, MIDI and facade fuzzers into the folder given: small valid
// images of each sample format and pixel depth, short songs and facade call sequences, from which
// the fuzzers mutate.

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sndfile.h>

#include "fuzz/midi_song.h"
#include "tests/support/wav_builder.h"
#include "tests/support/sound_files.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

void Write(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteWaveSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    const PcmFormat formats[] = {{1, 11025, 8}, {2, 22050, 8}, {1, 44100, 16}, {2, 11025, 16}, {1, 8000, 8}};
    uint8_t outputChoice = 0;
    for (const PcmFormat& format : formats) {
        const Bytes image = WavImage(format, Pattern(format.channels * format.bits / 8 * 37u));
        Bytes seed{outputChoice++};
        seed.insert(seed.end(), image.begin(), image.end());
        Write(folder / ("pcm_" + std::to_string(format.channels) + "ch_" + std::to_string(format.rate) + "_" +
                        std::to_string(format.bits) + "bit.wav"),
              seed);
    }
    // A format chunk of 18 bytes, the extension size word after the PCM record.
    Bytes format = FormatRecord({1, 8000, 8});
    Append16(format, 0);
    Bytes seed{outputChoice};
    const Bytes image = Riff("WAVE", {Chunk("fmt ", format), Chunk("data", Pattern(51))});
    seed.insert(seed.end(), image.begin(), image.end());
    Write(folder / "pcm_fmt18.wav", seed);

    // What a Mixer reads, into each kind of Mixer the choice byte picks (fuzz_session.h).
    const struct {
        const char* name;
        uint8_t choice;
        Bytes format;
        size_t frameBytes;
    } mixerWaves[] = {
        {"pcm24_48000", 18, FormatRecord({1, 48000, 24}), 3},
        {"pcm32_stereo_8000", 10, FormatRecord({2, 8000, 32}), 8},
        {"float_44100", 14, FormatRecord({1, 44100, 32, 3}), 4},
        {"extensible_pcm16_stereo_96000", 7, ExtensibleFormatRecord({2, 96000, 16}, 1, 16), 4},
        {"extensible_float_22050", 23, ExtensibleFormatRecord({1, 22050, 32}, 3, 32), 4},
        {"extensible_24_in_32_stereo", 27, ExtensibleFormatRecord({2, 32000, 32}, 1, 24), 8},
    };
    for (const auto& wave : mixerWaves) {
        const Bytes mixerImage =
            Riff("WAVE", {Chunk("fmt ", wave.format), Chunk("data", Pattern(wave.frameBytes * 61))});
        Bytes mixerSeed{wave.choice};
        mixerSeed.insert(mixerSeed.end(), mixerImage.begin(), mixerImage.end());
        Write(folder / (std::string("mixer_") + wave.name + ".wav"), mixerSeed);
    }
}

// One sound of each format a Mixer reads, 300 frames written by libsndfile, after a choice byte
// (fuzz_session.h) of a Mixer at its rate or resampling it.
void WriteSoundFileSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    const struct {
        const char* name;
        int format;
        int channels;
        int rate;
        uint8_t choice;
    } sounds[] = {
        {"wav_u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 11025, 0},
        {"wav_32_stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 44100, 16},
        {"wav_double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 48000, 8},
        {"extensible_24.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 22050, 19},
        {"rf64_float.wav", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 1, 48000, 20},
        {"flac_16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 4},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, 11},
        {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 2, 48000, 17},
        {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100, 9},
    };
    const fs::path scratch = folder / "scratch";
    for (const auto& sound : sounds) {
        SF_INFO info{.frames = 0,
                     .samplerate = sound.rate,
                     .channels = sound.channels,
                     .format = sound.format,
                     .sections = 0,
                     .seekable = 0};
        SNDFILE* file = sf_open(scratch.c_str(), SFM_WRITE, &info);
        if (!file) continue;
        std::vector<double> samples(size_t(300 * sound.channels));
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5 * std::sin(double(i) * 0.05);
        sf_writef_double(file, samples.data(), 300);
        sf_close(file);
        std::ifstream in(scratch, std::ios::binary);
        Bytes seed{sound.choice};
        seed.insert(seed.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        Write(folder / sound.name, seed);
    }
    fs::remove(scratch);
}

void WriteBitmapSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    QImage colours(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x) colours.setPixel(x, y, qRgb(x * 36, y * 50, (x + y) * 20));
    colours.save(QString::fromStdString((folder / "rgb32.bmp").string()), "BMP");
    colours.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString((folder / "rgb24.bmp").string()), "BMP");
    colours.convertToFormat(QImage::Format_Indexed8)
        .save(QString::fromStdString((folder / "indexed8.bmp").string()), "BMP");
    colours.convertToFormat(QImage::Format_Mono).save(QString::fromStdString((folder / "mono.bmp").string()), "BMP");
}

void WriteMidiSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& [name, song] : {std::pair{"one_note", testing_support::MidiFileBytes(0.5)},
                                     std::pair{"note_and_tail", testing_support::MidiFileBytes(0.1, 0.2)}})
        std::ofstream(folder / (std::string(name) + ".mid"), std::ios::binary) << song;
    int index = 0;
    for (const fuzzing::midi::Song& song : fuzzing::midi::Examples())
        std::ofstream(folder / ("song_" + std::to_string(index++) + ".mid"), std::ios::binary)
            << fuzzing::midi::Write(song);
}

// Call sequences of the facade fuzzer: two session bytes, then calls (the call in the low three
// bits, its argument above them; a play takes a channel byte and an options byte, a change of a
// play one byte that picks it, the latest first, and its new volume or pan).
void WriteFacadeSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    const auto load = [](int slot, int image) { return uint8_t((slot | image << 2) << 3); };
    const auto play = [](int slot) { return uint8_t(1 | slot << 3); };
    const auto call = [](int kind, int argument) { return uint8_t(kind | argument << 3); };
    constexpr uint8_t Wait = 7, Replace = 4, AnyChannel = 8, Immediate = 16, Held = 32, Forever = 3;
    const uint8_t stop = call(4, 8), setVolume = call(4, 16), setPan = call(4, 24);
    constexpr uint8_t EightBits = 0, SixteenBits = 1, WholeFactors = 2;
    Write(folder / "one_byte_waves",
          {0, EightBits, load(0, 4), play(0), 0, 0, Wait, load(1, 5), play(1), 0, 0, play(1), 0, 0, call(6, 3), Wait});
    Write(folder / "loops_flush_stereo_defer",
          {0x09, EightBits, load(1, 6), play(1), 2, Forever, load(0, 0), play(0), 0, Held, play(0), 1,
           Replace | Immediate | 1, call(6, 20), call(2, 8), Wait});
    // A held immediate play, deferred, that ends as it is placed: announced all the same.
    Write(folder / "held_immediate_deferred",
          {0x09, EightBits, load(1, 6), play(1), 3, AnyChannel, play(1), 2, AnyChannel | 1, call(3, 2), load(1, 6),
           call(6, 31), play(1), 3, Held | Immediate | AnyChannel | Replace | 2, play(1)});
    // Held plays placed together on channel 0: an endless one, then a replacing one that ends at
    // once. The endless play is dropped, not finished; only the replacing play and the one after
    // it are announced.
    Write(folder / "held_replace_ends_at_once",
          {0x09, EightBits, 0xc8, 0x09, 0x97, 0x03, 0x09, 0x09, 0x09, 0x3e, 0xfe, 0x09, 0x7e, 0x29, 0x0a,
           0x3b, 0x09,      0x97, 0x03, 0x09, 0x09, 0x09, 0x7e, 0x29, 0x0a, 0x3b, 0x09, 0x97, 0x03, 0x09,
           0x3e, 0xfe,      0x7e, 0x29, 0x0a, 0x3b, 0xfc, 0xc1, 0x09, 0x03, 0x09, 0x12, 0x3e, 0x09});
    // An endless play stopped, and its wave freed, with plays queued behind it: what stood
    // behind it is heard and announced.
    Write(folder / "stop_endless_with_plays_behind",
          {0x00,    EightBits, load(0, 0), load(1, 7), play(0),    0,           Forever, call(6, 2),
           play(1), 0,         Immediate,  stop,       1,          call(6, 20), play(0), 1,
           Forever, play(1),   1,          0,          call(5, 0), Wait});
    // Sixteen-bit stereo, rates changed by whole factors, a queued play's volume and pan changed.
    Write(folder / "sixteen_bits_whole_factors_voices", {0x05,       SixteenBits | WholeFactors,
                                                         load(0, 1), load(1, 3),
                                                         play(0),    0,
                                                         0,          play(1),
                                                         0,          0,
                                                         setVolume,  0x40,
                                                         setPan,     0x60,
                                                         call(6, 7), setPan,
                                                         0xE1,       stop,
                                                         0,          Wait});
    Write(folder / "close_open_free_device_positions", {0x12, EightBits, load(0, 7), play(0), 3, AnyChannel, call(3, 3),
                                                        call(4, 3), play(0), 3, 0, call(6, 5), call(5, 0), Wait});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    const fs::path folder = argv[1];
    WriteWaveSeeds(folder / "wave_loader_fuzzer");
    WriteWaveSeeds(folder / "wave_file_fuzzer");
    WriteSoundFileSeeds(folder / "sound_file_fuzzer");
    WriteSoundFileSeeds(folder / "stream_fuzzer");
    WriteMidiSeeds(folder / "midi_fuzzer");
    WriteBitmapSeeds(folder / "bitmap_fuzzer");
    WriteFacadeSeeds(folder / "facade_fuzzer");
    return 0;
}
