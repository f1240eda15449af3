#pragma once
// A stream's decoder: a sound file read through libsndfile a piece at a time and brought to the
// session's output format as it goes: channels mixed down or doubled, the rate changed by a
// libsoxr converter in streaming mode, samples quantised as a Mixer's load quantises them. It
// plays in passes, the first from the file's start and each loop from the loop start; every
// pass is converted on its own (the converter starts afresh), so that a pass is the same frames
// as a loaded wave of the same stretch of the file. Its memory is a few pieces, whatever the
// file's length. One thread at a time uses it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "source_conversion.h"
#include "sonomerge/platform/wave_format.h"

namespace sonomerge {

class SoundFile;
class SoundImage;

struct StreamPasses {
    uint16_t loops = 0;           // passes after the first; LoopForever for no end
    uint64_t loopStartFrame = 0;  // where each loop starts, in frames of the output
};

class StreamDecoder {
public:
    // Reads the file, through the same image and libsndfile reading as a Mixer's load. Raises
    // Error naming the file: Errc::OpenFailed for a file that cannot be opened or read, or when
    // libsndfile cannot be had, Errc::UnsupportedFormat for a format,
    // channel count or rate a Mixer does not take, Errc::BadWave for a damaged file or one
    // without samples, Errc::InvalidArgument for a loop start at or past the file's end.
    StreamDecoder(const std::filesystem::path& file, const platform::WaveFormat& output, const StreamPasses& passes);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Frames of the output in one pass from the file's start, as its header tells them (an
    // MP3's is an estimate); 0 when it does not.
    uint64_t Length() const { return length_; }
    // Up to frames output frames into out; fewer only once the last pass has ended. Raises
    // Errc::BadWave naming the file once it turns out damaged or cut short (a WAV's data chunk
    // that declares more than follows it is played to its cut first).
    size_t Decode(uint8_t* out, size_t frames);
    bool Ended() const { return ended_; }

private:
    void StartPass(uint64_t sourceFrame);
    // Converts the next piece of the file, or the converter's tail at the pass's end, into
    // converted_; sets passEnded_ once the pass has given every frame.
    void ConvertPiece();
    void ReadPiece();
    void EndPass();
    [[noreturn]] void RaiseDamaged(const std::string& what) const;

    std::string name_;
    platform::WaveFormat output_;
    StreamPasses passes_;
    std::unique_ptr<SoundImage> image_;
    std::unique_ptr<SoundFile> file_;
    std::string cutShort_;  // what is wrong with a WAV's data chunk, told at its end
    int format_ = 0;        // libsndfile's SF_FORMAT_ word
    int64_t declaredFrames_ = 0;
    std::optional<ConversionShape> shape_;
    Resampler resampler_;
    uint64_t length_ = 0;
    uint64_t loopStartSource_ = 0;  // the loop start in the file's frames

    uint16_t passesDone_ = 0;
    uint64_t passStart_ = 0;  // of the current pass, in the file's frames
    int64_t passRead_ = 0;    // frames of the file read in it
    int64_t passMade_ = 0;    // frames of the output converted in it
    bool fileEnded_ = false;  // the pass has read the file to its end
    bool passEnded_ = false;
    bool ended_ = false;

    // The file's samples as doubles, which hold every sample exactly: at the output's rate they
    // are quantised from these; a resampled pass filters them as floats.
    std::vector<double> raw_, exact_;
    std::vector<float> mixed_, converted_;
    size_t mixedHeld_ = 0, mixedUsed_ = 0;          // frames in mixed_ (or exact_), and of them converted
    size_t convertedHeld_ = 0, convertedUsed_ = 0;  // frames in converted_, and of them given out
};

}  // namespace sonomerge
