#pragma once
// The bytes of a sound file as a Mixer's reader sees them: from memory or from a file opened
// for reading, read at any position. A RIFF WAVE image whose "data" chunk comes before its
// "fmt " chunk is seen with the "fmt " chunk moved first, where a reader looks for it; nothing
// is copied.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace sonomerge {

class SoundImage {
public:
    // The bytes must outlive the image.
    explicit SoundImage(std::span<const std::byte> bytes);
    // Raises Errc::OpenFailed, naming the file and why, for a file that cannot be opened for
    // reading or that is not a regular file.
    explicit SoundImage(const std::filesystem::path& file);
    ~SoundImage();
    SoundImage(const SoundImage&) = delete;
    SoundImage& operator=(const SoundImage&) = delete;

    int64_t Size() const { return size_; }
    // Up to count bytes from position on; fewer at the end, none past it or on a read error.
    size_t Read(int64_t position, void* out, size_t count) const;

    // For a RIFF WAVE image: the bytes its "data" chunk declares, and the bytes that follow its
    // header in the image. Zero for both when there is none or the image is not RIFF WAVE.
    struct DataChunk {
        uint32_t declared = 0;
        int64_t present = 0;
    };
    DataChunk Data() const { return data_; }

private:
    // A stretch of the underlying bytes; the image is its segments in order.
    struct Segment {
        int64_t offset;
        int64_t length;
    };

    size_t ReadUnderlying(int64_t offset, void* out, size_t count) const;
    void Arrange();

    std::span<const std::byte> memory_;
    int descriptor_ = -1;
    int64_t size_ = 0;
    std::vector<Segment> segments_;
    DataChunk data_;
};

}  // namespace sonomerge
