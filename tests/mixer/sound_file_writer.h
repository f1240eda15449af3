#pragma once
// Sound files of every container a stream reads, written by libsndfile from the tests' own
// samples, and what libsndfile reads back from them.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

struct SoundFileFormat {
    int format;  // libsndfile's SF_FORMAT_ word
    int channels;
    int rate;
};

constexpr int WavPcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int FlacPcm16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
constexpr int OggVorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int OggOpus = SF_FORMAT_OGG | SF_FORMAT_OPUS;
constexpr int Mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

// Interleaved 16-bit samples: a chord of two tones, each channel its own, well under full scale
// so that a mix of two never clips.
inline std::vector<int16_t> Tones(size_t frames, int channels, int rate) {
    std::vector<int16_t> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double t = double(i) / rate;
            samples[i * size_t(channels) + size_t(c)] =
                int16_t(6000 * std::sin(2 * M_PI * (220 + 110 * c) * t) + 3000 * std::sin(2 * M_PI * 1375 * t));
        }
    return samples;
}

inline void WriteSoundFile(const std::filesystem::path& file, const SoundFileFormat& format,
                           const std::vector<int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = format.rate;
    info.channels = format.channels;
    info.format = format.format;
    SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sound) throw std::runtime_error("cannot write " + file.string() + ": " + sf_strerror(nullptr));
    // In pieces: libvorbis's analysis overruns a buffer when libsndfile hands it minutes at once.
    const size_t frames = samples.size() / size_t(format.channels);
    for (size_t done = 0; done < frames; done += 4096)
        sf_writef_short(sound, samples.data() + done * size_t(format.channels),
                        sf_count_t(std::min<size_t>(4096, frames - done)));
    sf_close(sound);
}

// Every frame libsndfile decodes from the file, as doubles.
inline std::vector<double> ReadSoundFile(const std::filesystem::path& file, SF_INFO& info) {
    info = {};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) throw std::runtime_error("cannot read " + file.string() + ": " + sf_strerror(nullptr));
    std::vector<double> samples;
    std::vector<double> piece(4096 * size_t(info.channels));
    for (sf_count_t got; (got = sf_readf_double(sound, piece.data(), 4096)) > 0;)
        samples.insert(samples.end(), piece.begin(), piece.begin() + got * info.channels);
    sf_close(sound);
    return samples;
}

}  // namespace testing_support
