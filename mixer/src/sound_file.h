#pragma once
// A sound image opened by libsndfile (opened itself at the first sound file read), read through
// its virtual I/O at a position of its own: what a Mixer's load and its streams both read from.

#include <sndfile.h>

#include <cstdint>
#include <string>

#include "platform/on_demand_library.h"
#include "sound_image.h"

// A libsndfile function, from libsndfile opened at the first sound file read.
#define SONOMERGE_SNDFILE(name) SONOMERGE_ON_DEMAND(::sonomerge::platform::sndfileLibrary(), name)

namespace sonomerge {

class SoundFile {
public:
    // The image must outlive it. Raises Errc::OpenFailed when libsndfile cannot be had,
    // Errc::UnsupportedFormat for a format or encoding libsndfile does not read, and
    // Errc::BadWave for a file it finds damaged.
    explicit SoundFile(const SoundImage& image);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    SNDFILE* get() const { return file_; }
    const SF_INFO& Info() const { return info_; }

private:
    static sf_count_t Length(void* user);
    static sf_count_t Seek(sf_count_t offset, int whence, void* user);
    static sf_count_t Read(void* out, sf_count_t count, void* user);
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user);

    const SoundImage& image_;
    int64_t position_ = 0;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
};

// For a WAV whose data chunk declares more bytes than follow it (the file was cut short), what
// is wrong, in words; else nothing. The size of a WAV written to a pipe, which runs to the end,
// is no such claim.
std::string CutShortData(const SoundImage& image);

}  // namespace sonomerge
