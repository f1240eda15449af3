#include "sound_file.h"

#include <algorithm>

#include "platform/on_demand_library.h"
#include "sonomerge/error.h"

namespace sonomerge {
namespace {

// The size of a RIFF chunk that runs to the end of the file: a WAV written to a pipe.
constexpr uint32_t SizeUnknown = 0xFFFFFFFF;

// What libsndfile's failure to open says of the image: a format it does not know or an encoding
// it does not decode, or (for every other of its many reasons) a damaged file.
[[noreturn]] void RaiseOpenFailure() {
    const int code = SONOMERGE_SNDFILE(sf_error)(nullptr);
    const std::string text = SONOMERGE_SNDFILE(sf_strerror)(nullptr);
    if (code == SF_ERR_UNRECOGNISED_FORMAT)
        throw Error(Errc::UnsupportedFormat, "Not a sound file a Mixer reads: " + text);
    if (code == SF_ERR_UNSUPPORTED_ENCODING)
        throw Error(Errc::UnsupportedFormat, "An encoding a Mixer cannot read: " + text);
    throw Error(Errc::BadWave, "The file is damaged: " + text);
}

}  // namespace

SoundFile::SoundFile(const SoundImage& image) : image_(image) {
    if (!platform::sndfileLibrary().available())
        throw Error(Errc::OpenFailed, "Cannot read sound files: " + platform::sndfileLibrary().failure());
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    file_ = SONOMERGE_SNDFILE(sf_open_virtual)(&io, SFM_READ, &info_, this);
    if (!file_) RaiseOpenFailure();
}

SoundFile::~SoundFile() { SONOMERGE_SNDFILE(sf_close)(file_); }

sf_count_t SoundFile::Length(void* user) { return static_cast<SoundFile*>(user)->image_.Size(); }

sf_count_t SoundFile::Seek(sf_count_t offset, int whence, void* user) {
    SoundFile& file = *static_cast<SoundFile*>(user);
    const int64_t base = whence == SEEK_CUR ? file.position_ : whence == SEEK_END ? file.image_.Size() : 0;
    int64_t target = 0;
    if (__builtin_add_overflow(base, int64_t(offset), &target) || target < 0) return -1;
    file.position_ = target;
    return target;
}

sf_count_t SoundFile::Read(void* out, sf_count_t count, void* user) {
    SoundFile& file = *static_cast<SoundFile*>(user);
    const int64_t left = file.image_.Size() - file.position_;
    if (count <= 0 || left <= 0) return 0;
    const size_t got = file.image_.Read(file.position_, out, size_t(std::min<int64_t>(count, left)));
    file.position_ += int64_t(got);
    return sf_count_t(got);
}

sf_count_t SoundFile::Tell(void* user) { return static_cast<SoundFile*>(user)->position_; }

std::string CutShortData(const SoundImage& image) {
    const SoundImage::DataChunk data = image.Data();
    if (data.declared == SizeUnknown || int64_t(data.declared) <= data.present) return {};
    return "The file is cut short: its data chunk declares " + std::to_string(data.declared) + " bytes, and " +
           std::to_string(data.present) + " follow";
}

}  // namespace sonomerge
