#include "sound_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "sonomerge/error.h"

namespace sonomerge {
namespace {

constexpr int64_t RiffHeaderBytes = 12;
constexpr int64_t ChunkHeaderBytes = 8;
// The chunks looked at for the order of "fmt " and "data"; a real file has a handful.
constexpr int MaxChunksLooked = 4096;
// A "data" chunk of this size runs to the end of the file: the size of a WAV written to a pipe.
constexpr uint32_t SizeUnknown = 0xFFFFFFFF;

uint32_t Read32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

[[noreturn]] void CannotOpen(const std::filesystem::path& file, const std::string& why) {
    throw Error(Errc::OpenFailed, "Failed to open " + file.string() + ": " + why);
}

}  // namespace

SoundImage::SoundImage(std::span<const std::byte> bytes) : memory_(bytes), size_(int64_t(bytes.size())) { Arrange(); }

SoundImage::SoundImage(const std::filesystem::path& file) {
    // Not blocking: a FIFO is refused below, not waited on for a writer.
    descriptor_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor_ < 0) CannotOpen(file, std::strerror(errno));
    struct stat status;
    if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor_);
        CannotOpen(file, "it is not a regular file");
    }
    size_ = int64_t(status.st_size);
    Arrange();
}

SoundImage::~SoundImage() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

size_t SoundImage::ReadUnderlying(int64_t offset, void* out, size_t count) const {
    if (descriptor_ < 0) {
        std::memcpy(out, memory_.data() + offset, count);
        return count;
    }
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(descriptor_, static_cast<char*>(out) + done, count - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

size_t SoundImage::Read(int64_t position, void* out, size_t count) const {
    size_t done = 0;
    int64_t segmentStart = 0;
    for (const Segment& segment : segments_) {
        if (done == count) break;
        const int64_t segmentEnd = segmentStart + segment.length;
        if (position < segmentEnd && position >= segmentStart) {
            const size_t part = size_t(std::min<int64_t>(int64_t(count - done), segmentEnd - position));
            const size_t got =
                ReadUnderlying(segment.offset + (position - segmentStart), static_cast<char*>(out) + done, part);
            done += got;
            position += int64_t(got);
            if (got < part) break;
        }
        segmentStart = segmentEnd;
    }
    return done;
}

void SoundImage::Arrange() {
    segments_ = {{0, size_}};
    unsigned char header[RiffHeaderBytes];
    if (Read(0, header, sizeof header) != sizeof header || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return;
    // The top-level chunks as they lie; the last one may run to the end of the image.
    std::vector<Segment> chunks;
    int formatAt = -1, dataAt = -1;
    for (int64_t at = RiffHeaderBytes; at + ChunkHeaderBytes <= size_ && int(chunks.size()) < MaxChunksLooked;) {
        unsigned char chunk[ChunkHeaderBytes];
        if (Read(at, chunk, sizeof chunk) != sizeof chunk) break;
        const uint32_t declared = Read32(chunk + 4);
        const int64_t extent = ChunkHeaderBytes + int64_t(declared) + (declared & 1);
        if (dataAt < 0 && std::memcmp(chunk, "data", 4) == 0) {
            dataAt = int(chunks.size());
            data_ = {declared, size_ - at - ChunkHeaderBytes};
        }
        if (formatAt < 0 && std::memcmp(chunk, "fmt ", 4) == 0) formatAt = int(chunks.size());
        const bool last = declared == SizeUnknown || extent >= size_ - at;
        chunks.push_back({at, last ? size_ - at : extent});
        if (last) break;
        at += extent;
    }
    if (formatAt < 0 || dataAt < 0 || formatAt < dataAt) return;
    // The header, the "fmt " chunk, then every other chunk in its own order; whatever follows
    // the chunks looked at stays at the end.
    segments_ = {{0, RiffHeaderBytes}, chunks[size_t(formatAt)]};
    for (size_t i = 0; i < chunks.size(); ++i)
        if (int(i) != formatAt) segments_.push_back(chunks[i]);
    const Segment& lastChunk = chunks.back();
    const int64_t rest = lastChunk.offset + lastChunk.length;
    if (rest < size_) segments_.push_back({rest, size_ - rest});
}

}  // namespace sonomerge
