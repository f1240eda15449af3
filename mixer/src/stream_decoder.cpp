/*
 * Turns a sound file into output frames on demand, a piece at a time, over one or more passes.
 * Decode drains the converted piece and asks ConvertPiece for the next, which calls ReadPiece once
 * the mixed samples are used up. Each buffer has a held and a used count, in frames, that say what
 * is left in it. A pass ends in two steps: fileEnded_ when no input is left, then passEnded_ when
 * the converter's tail is out too. Only then does Decode seek to the loop start or finish.
 */
#include "stream_decoder.h"

#include <soxr.h>

#include <algorithm>
#include <string>

#include "platform/on_demand_library.h"
#include "sample_coding.h"
#include "sound_file.h"
#include "sound_image.h"
#include "sonomerge/error.h"
#include "sonomerge/types.h"

#define SONOMERGE_SOXR(name) SONOMERGE_ON_DEMAND(::sonomerge::platform::soxrLibrary(), name)

namespace sonomerge {
namespace {

// Frames read, converted and handed out at a time.
constexpr size_t PieceFrames = 4096;

SourceFormat DescribeStream(const SF_INFO& info) {
    if (info.channels <= 0) throw Error(Errc::BadWave, "The file is damaged: it has no channels");
    if (info.channels > 2)
        throw Error(Errc::UnsupportedFormat, "Cannot stream a sound of " + std::to_string(info.channels) +
                                                 " channels: a Mixer plays mono or stereo");
    if (info.samplerate <= 0)
        throw Error(Errc::BadWave, "The file is damaged: its rate is " + std::to_string(info.samplerate));
    // libsndfile hands every encoding over as doubles.
    return {
        .encoding = SampleEncoding::Float64, .channels = uint16_t(info.channels), .rate = uint32_t(info.samplerate)};
}

}  // namespace

StreamDecoder::StreamDecoder(const std::filesystem::path& file, const platform::WaveFormat& output,
                             const StreamPasses& passes)
    : name_(file.string()), output_(output), passes_(passes), image_(std::make_unique<SoundImage>(file)) {
    try {
        // Kept rather than raised: ReadPiece throws it at the end of the data, after the samples
        // that are there have been read.
        cutShort_ = CutShortData(*image_);
        file_ = std::make_unique<SoundFile>(*image_);
        const SF_INFO& info = file_->Info();
        const SourceFormat source = DescribeStream(info);
        CheckResampledRates(source.rate, output.samplesPerSec);
        format_ = info.format;
        shape_.emplace(source, output);
        // A count of 0 or SF_COUNT_MAX tells no length, so neither the declared frames nor the
        // length is set from it.
        if (info.frames > 0 && info.frames != SF_COUNT_MAX) {
            declaredFrames_ = info.frames;
            length_ = uint64_t(ExactFrames(info.frames, source.rate, output.samplesPerSec));
        }
        if (passes.loops != 0 && length_ != 0 && passes.loopStartFrame >= length_)
            throw Error(Errc::InvalidArgument, "A loop start of frame " + std::to_string(passes.loopStartFrame) +
                                                   " is not inside its " + std::to_string(length_) + " frames");
        // The caller counts the loop start in output frames and the file is sought in its own, so
        // the rates are swapped here: frame 48000 at 48000 Hz is frame 44100 of a 44100 Hz file.
        loopStartSource_ = uint64_t(ExactFrames(int64_t(passes.loopStartFrame), output.samplesPerSec, source.rate));
        if (source.rate != output.samplesPerSec)
            resampler_ = MakeResampler(source.rate, output.samplesPerSec, shape_->channels, LoaderQuality);
        // Each decoded whole before a mix down.
        raw_.resize(PieceFrames * source.channels);
        if (resampler_) {
            mixed_.resize(PieceFrames * source.channels);
            converted_.resize(PieceFrames * shape_->channels);
        } else {
            exact_.resize(PieceFrames * source.channels);
        }
    } catch (const Error& error) {
        // Keeps the code and puts the file's name before the message. Errors raised after
        // construction add the name themselves.
        throw Error(error.code(), name_ + ": " + error.what());
    }
}

StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::RaiseDamaged(const std::string& what) const {
    throw Error(Errc::BadWave, name_ + ": The file is damaged: " + what);
}

// Returns fewer frames than asked only when the last pass is over; a damaged file throws instead.
size_t StreamDecoder::Decode(uint8_t* out, size_t frames) {
    const size_t frameBytes = output_.blockAlign;
    size_t done = 0;
    while (done < frames && !ended_) {
        if (convertedUsed_ < convertedHeld_) {
            const size_t count = std::min(frames - done, convertedHeld_ - convertedUsed_);
            // The counts are in frames, the buffers in samples: hence the factor of channels.
            const size_t first = convertedUsed_ * shape_->channels;
            if (resampler_)
                QuantiseFrames(converted_.data() + first, count, shape_->channels, shape_->doubled, shape_->encoding,
                               out + done * frameBytes);
            else
                QuantiseFrames(exact_.data() + first, count, shape_->channels, shape_->doubled, shape_->encoding,
                               out + done * frameBytes);
            convertedUsed_ += count;
            done += count;
        } else if (!passEnded_) {
            // May leave nothing converted, as when the filter takes input and gives no output yet;
            // the loop then comes round again.
            ConvertPiece();
        } else if (passes_.loops == LoopForever || passesDone_ < passes_.loops) {
            // loops counts the passes after the first: with 2, passesDone_ goes from 0 to 2 and
            // the sound is heard three times, the repeats from the loop start.
            ++passesDone_;
            StartPass(loopStartSource_);
        } else {
            ended_ = true;
        }
    }
    return done;
}

void StreamDecoder::StartPass(uint64_t sourceFrame) {
    if (SONOMERGE_SNDFILE(sf_seek)(file_->get(), sf_count_t(sourceFrame), SEEK_SET) < 0)
        RaiseDamaged("it cannot be read again from frame " + std::to_string(sourceFrame));
    // The converter has been told that its input ended: it must be cleared before it takes more,
    // and so that the last pass's samples do not ring into this one.
    if (resampler_) SONOMERGE_SOXR(soxr_clear)(resampler_.get());
    passStart_ = sourceFrame;
    passRead_ = passMade_ = 0;
    fileEnded_ = passEnded_ = false;
    mixedHeld_ = mixedUsed_ = 0;
}

void StreamDecoder::ReadPiece() {
    mixedHeld_ = mixedUsed_ = 0;
    const sf_count_t got = SONOMERGE_SNDFILE(sf_readf_double)(file_->get(), raw_.data(), sf_count_t(PieceFrames));
    if (got > 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(raw_.data());
        if (resampler_)
            DecodeFrames(shape_->source, bytes, size_t(got), shape_->ToMono(), mixed_.data());
        else
            DecodeFrames(shape_->source, bytes, size_t(got), shape_->ToMono(), exact_.data());
        passRead_ += got;
        mixedHeld_ = size_t(got);
        return;
    }
    // No frames may mean the end or a failed read; only sf_error tells them apart.
    if (SONOMERGE_SNDFILE(sf_error)(file_->get()) != SF_ERR_NO_ERROR)
        RaiseDamaged(SONOMERGE_SNDFILE(sf_strerror)(file_->get()));
    // Counted from the start of the file, so that a looped pass is held to the same declared
    // length: 70000 frames read from frame 30000 make 100000.
    const int64_t read = int64_t(passStart_) + passRead_;
    // An MP3's length is an estimate; every other format's is its header's word.
    if ((format_ & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG && declaredFrames_ > 0 && read < declaredFrames_)
        RaiseDamaged("it is cut short: it declares " + std::to_string(declaredFrames_) + " frames, and " +
                     std::to_string(read) + " decode");
    if (!cutShort_.empty()) throw Error(Errc::BadWave, name_ + ": " + cutShort_);
    // A pass of nothing would loop for ever without a frame.
    if (passRead_ == 0)
        throw Error(Errc::BadWave, name_ + ": The file holds no samples from frame " + std::to_string(passStart_));
    fileEnded_ = true;
}

void StreamDecoder::EndPass() { passEnded_ = true; }

void StreamDecoder::ConvertPiece() {
    convertedHeld_ = convertedUsed_ = 0;
    const size_t channels = shape_->channels;
    if (mixedUsed_ == mixedHeld_ && !fileEnded_) ReadPiece();
    // Same rate: the piece read is the piece handed out, and the pass ends as soon as a read
    // brings nothing.
    if (!resampler_) {
        // Quantised straight from exact_.
        if (mixedHeld_ == mixedUsed_) return EndPass();
        convertedHeld_ = mixedHeld_;
        mixedUsed_ = mixedHeld_;
        passMade_ += int64_t(convertedHeld_);
        return;
    }
    // The file read to its end: the converter is told so, and gives its tail, cut or padded
    // with silence to the frames of the exact ratio.
    const bool ending = fileEnded_ && mixedUsed_ == mixedHeld_;
    size_t taken = 0, made = 0;
    const soxr_error_t failure =
        SONOMERGE_SOXR(soxr_process)(resampler_.get(), ending ? nullptr : mixed_.data() + mixedUsed_ * channels,
                                     mixedHeld_ - mixedUsed_, &taken, converted_.data(), PieceFrames, &made);
    if (failure) throw Error(Errc::UnsupportedFormat, name_ + ": Cannot resample: " + failure);
    // The converter may take less than it was offered; the rest is offered again at the next call,
    // before more is read.
    mixedUsed_ += taken;
    if (ending) {
        // What the pass still owes: 1000 frames read at 44100 Hz make 1088 at 48000 Hz, so with
        // 1000 made 88 are left. A tail of 100 is cut to 88; a tail that has run dry is made up
        // with 88 of silence.
        const int64_t left = ExactFrames(passRead_, shape_->source.rate, output_.samplesPerSec) - passMade_;
        if (made == 0 && left > 0) {
            made = size_t(std::min<int64_t>(left, int64_t(PieceFrames)));
            std::fill_n(converted_.data(), made * channels, 0.0f);
        }
        // left is below 0 when the filter has already given more than the exact count: nothing
        // more is handed out.
        made = size_t(std::clamp<int64_t>(left, 0, int64_t(made)));
        // The tail may take several calls; the pass ends at the first that adds no frame.
        if (made == 0) return EndPass();
    }
    convertedHeld_ = made;
    passMade_ += int64_t(made);
}

}  // namespace sonomerge
