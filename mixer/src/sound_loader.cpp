#include "sound_loader.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "conversion.h"
#include "platform/on_demand_library.h"
#include "sonomerge/error.h"
#include "sonomerge/types.h"
#include "sound_file.h"
#include "source_conversion.h"

namespace sonomerge {
namespace {

// Samples are decoded straight into the buffer in the machine's order, which SourceFormat's
// little-endian integers must be.
static_assert(std::endian::native == std::endian::little);

// Frames decoded at a time.
constexpr sf_count_t PieceFrames = 4096;
// The decoded samples are held whole before they are converted; beside the wave's own limit
// (MaxWaveBytes, after conversion) they may take at most this: a stereo file of 64-bit floats
// of more than 55 minutes at 48 kHz, or a 24-bit stereo FLAC of 7 hours.
constexpr int64_t MaxDecodedBytes = int64_t(1) << 30;
// The most room held for the samples before they decode: the frames a file declares are only a
// claim, taken up to this.
constexpr int64_t MaxFirstReserveBytes = int64_t(16) << 20;

[[noreturn]] void Raise(Errc code, const std::string& message) { throw Error(code, message); }

// How the samples are read from libsndfile and held until converted: integers as integers of
// their width, 64-bit floats as doubles, and everything else (floats and what codecs decode,
// never more than 24 bits) as floats, so that nothing is rounded before quantising.
enum class ReadAs { Short, Int, Float, Double };
struct Decoding {
    ReadAs read;
    SampleEncoding encoding;
};

Decoding DecodingOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return {ReadAs::Short, SampleEncoding::Unsigned8};
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ALAC_16:
            return {ReadAs::Short, SampleEncoding::Signed16};
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_ALAC_20:
        case SF_FORMAT_ALAC_24:
            return {ReadAs::Int, SampleEncoding::Signed24};
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_ALAC_32:
            return {ReadAs::Int, SampleEncoding::Signed32};
        case SF_FORMAT_DOUBLE:
            return {ReadAs::Double, SampleEncoding::Float64};
        default:
            return {ReadAs::Float, SampleEncoding::Float32};
    }
}

// The most bytes of decoded samples the load holds: what converts to no more than MaxWaveBytes,
// within MaxDecodedBytes and a byte count's range.
int64_t MaxInputBytes(const platform::WaveFormat& output, const LoadRules& rules, const SourceFormat& source) {
    const int64_t frameBytes = source.FrameBytes();
    int64_t low = 0, high = std::min<int64_t>(MaxDecodedBytes, INT32_MAX) / frameBytes;
    while (low < high) {
        const int64_t frames = (low + high + 1) / 2;
        if (ConvertedSourceLength(output, source, rules, int32_t(frames * frameBytes)) <= MaxWaveBytes)
            low = frames;
        else
            high = frames - 1;
    }
    return low * frameBytes;
}

// The decoded samples, in a buffer of std::malloc's, as the conversion takes them.
class Samples {
public:
    // Room for the bytes expected, or for MaxFirstReserveBytes at most.
    explicit Samples(int64_t declared) { Resize(std::clamp<int64_t>(declared, 1, MaxFirstReserveBytes)); }
    ~Samples() { std::free(data_); }

    // Room for bytes more, growing by half at least, up to limit; raises OutOfMemory.
    uint8_t* Reserve(int64_t bytes, int64_t limit) {
        if (size_ + bytes > capacity_) Resize(std::max(std::min(capacity_ + capacity_ / 2, limit), size_ + bytes));
        return data_ + size_;
    }
    void Grow(int64_t bytes) { size_ += bytes; }
    int64_t Size() const { return size_; }
    // The samples in a buffer of their own size.
    uint8_t* Release() {
        Resize(size_);
        return std::exchange(data_, nullptr);
    }

private:
    void Resize(int64_t capacity) {
        void* resized = std::realloc(data_, size_t(std::max<int64_t>(capacity, 1)));
        if (!resized) Raise(Errc::OutOfMemory, "Out of memory for its samples");
        data_ = static_cast<uint8_t*>(resized);
        capacity_ = capacity;
    }

    uint8_t* data_ = nullptr;
    int64_t size_ = 0;
    int64_t capacity_ = 0;
};

// The next frames, at most PieceFrames, in the decoding's encoding at out; 0 at the end.
sf_count_t ReadPiece(SNDFILE* file, const Decoding& decoding, int channels, uint8_t* out) {
    const size_t samples = size_t(PieceFrames) * size_t(channels);
    switch (decoding.encoding) {
        case SampleEncoding::Unsigned8: {
            std::vector<short> words(samples);
            const sf_count_t got = SONOMERGE_SNDFILE(sf_readf_short)(file, words.data(), PieceFrames);
            for (sf_count_t i = 0; i < got * channels; ++i) out[i] = uint8_t((words[size_t(i)] >> 8) + 128);
            return got;
        }
        case SampleEncoding::Signed24: {
            // The sample is in the top three bytes of libsndfile's int.
            std::vector<int> words(samples);
            const sf_count_t got = SONOMERGE_SNDFILE(sf_readf_int)(file, words.data(), PieceFrames);
            for (sf_count_t i = 0; i < got * channels; ++i) {
                const uint32_t word = uint32_t(words[size_t(i)]);
                out[3 * i] = uint8_t(word >> 8);
                out[3 * i + 1] = uint8_t(word >> 16);
                out[3 * i + 2] = uint8_t(word >> 24);
            }
            return got;
        }
        case SampleEncoding::Signed16:
            return SONOMERGE_SNDFILE(sf_readf_short)(file, reinterpret_cast<short*>(out), PieceFrames);
        case SampleEncoding::Signed32:
            return SONOMERGE_SNDFILE(sf_readf_int)(file, reinterpret_cast<int*>(out), PieceFrames);
        case SampleEncoding::Float64:
            return SONOMERGE_SNDFILE(sf_readf_double)(file, reinterpret_cast<double*>(out), PieceFrames);
        case SampleEncoding::Float32:
            break;
    }
    return SONOMERGE_SNDFILE(sf_readf_float)(file, reinterpret_cast<float*>(out), PieceFrames);
}

SourceFormat DescribeSound(const SF_INFO& info) {
    if (info.channels <= 0) Raise(Errc::BadWave, "The file is damaged: it has no channels");
    if (info.channels > 2)
        Raise(Errc::UnsupportedFormat,
              "Cannot load a sound of " + std::to_string(info.channels) + " channels: a Mixer loads mono or stereo");
    if (info.samplerate <= 0)
        Raise(Errc::BadWave, "The file is damaged: its rate is " + std::to_string(info.samplerate));
    return {.encoding = DecodingOf(info.format).encoding,
            .channels = uint16_t(info.channels),
            .rate = uint32_t(info.samplerate)};
}

MixWave* Load(const platform::WaveFormat& output, const LoadRules& rules, const SoundImage& image) {
    if (const std::string cut = CutShortData(image); !cut.empty()) Raise(Errc::BadWave, cut);
    const SoundFile file(image);
    const SF_INFO& info = file.Info();
    const SourceFormat source = DescribeSound(info);
    const Decoding decoding = DecodingOf(info.format);
    const int64_t pieceBytes = PieceFrames * source.FrameBytes();
    const int64_t limit = MaxInputBytes(output, rules, source);

    const bool lengthKnown = info.frames > 0 && info.frames != SF_COUNT_MAX;
    // The frames declared and the piece that finds the end.
    Samples samples(lengthKnown && info.frames <= limit / source.FrameBytes()
                        ? info.frames * source.FrameBytes() + pieceBytes
                        : MaxFirstReserveBytes);
    for (;;) {
        uint8_t* out = samples.Reserve(pieceBytes, limit + pieceBytes);
        const sf_count_t got = ReadPiece(file.get(), decoding, info.channels, out);
        if (got <= 0) break;
        samples.Grow(got * source.FrameBytes());
        if (samples.Size() > limit)
            Raise(Errc::OutOfMemory, "It is longer than a Mixer holds: a wave takes at most " +
                                         std::to_string(MaxWaveBytes >> 20) + " MiB once converted");
    }
    if (SONOMERGE_SNDFILE(sf_error)(file.get()) != SF_ERR_NO_ERROR)
        Raise(Errc::BadWave, std::string("The file is damaged: ") + SONOMERGE_SNDFILE(sf_strerror)(file.get()));
    if (samples.Size() == 0) Raise(Errc::BadWave, "The file holds no samples");
    // An MP3's length is an estimate; every other format's is its header's word.
    const sf_count_t decoded = samples.Size() / source.FrameBytes();
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG && lengthKnown && decoded < info.frames)
        Raise(Errc::BadWave, "The file is cut short: it declares " + std::to_string(info.frames) + " frames, and " +
                                 std::to_string(decoded) + " decode");

    int32_t byteCount = int32_t(samples.Size());
    uint8_t* converted = ConvertSource(output, source, rules, samples.Release(), byteCount);
    auto* wave = new (std::nothrow) MixWave;
    if (!wave) {
        std::free(converted);
        Raise(Errc::OutOfMemory, "Out of memory for its wave");
    }
    wave->header.data = converted;
    wave->header.bufferLength = uint32_t(byteCount);
    return wave;
}

}  // namespace

MixWave* LoadSound(const platform::WaveFormat& output, const LoadRules& rules, const SoundImage& image,
                   const std::string& name) {
    try {
        return Load(output, rules, image);
    } catch (const Error& error) {
        throw Error(error.code(), name + ": " + error.what());
    }
}

}  // namespace sonomerge
