/*
 * Walks the chunks of a RIFF file on disk or in memory through one handle and its position.
 * mmioDescend finds a chunk and moves into its data, mmioRead goes on from there, and mmioAscend
 * uses the MMCKINFO that mmioDescend filled to step past the chunk. Reads all pass through
 * MmioFile::ReadAt, which holds them to the size taken at opening. Offsets are 64-bit, so adding a
 * 32-bit chunk size cannot wrap.
 */
#include "platform/riff_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "files/regular_file.h"

namespace sonomerge::platform {

struct MmioFile {
    std::FILE* stream = nullptr;      // a file on disk, or else
    // Borrowed, not copied: the block must outlive the handle.
    const uint8_t* memory = nullptr;  // the bytes of a memory file
    uint64_t size = 0;
    uint64_t position = 0;
    uint64_t streamPosition = 0;  // where the stream's own cursor stands
    std::unique_ptr<char[]> streamBuffer;

    // The stream is closed here, before the members go, because it may still use streamBuffer.
    ~MmioFile() {
        if (stream) std::fclose(stream);
    }

    // Reads up to count bytes at position, never past the end; the number read, -1 on error.
    int64_t ReadAt(uint64_t at, void* buffer, uint64_t count) {
        // Checked first so that size - at cannot wrap. With size 100, a read of 12 at 96 is cut to
        // 4.
        if (at >= size) return 0;
        count = std::min(count, size - at);
        if (memory) {
            std::memcpy(buffer, memory + at, count);
            return int64_t(count);
        }
        // Seeks only when the cursor is elsewhere, so reads in sequence keep what the stream has
        // buffered.
        if (streamPosition != at) {
            if (fseeko(stream, off_t(at), SEEK_SET) != 0) return -1;
            streamPosition = at;
        }
        const size_t got = std::fread(buffer, 1, count, stream);
        streamPosition += got;
        if (got < count && std::ferror(stream)) return -1;
        return int64_t(got);
    }
};

namespace {

constexpr size_t kFileBufferSize = 8192;

uint32_t LittleEndian32(const uint8_t* bytes) {
    // Put together byte by byte, so neither the host's byte order nor alignment matters: 10 27 00
    // 00 (hex) gives 10000.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

HMMIO OpenMemoryFile(MMIOINFO* info) {
    if (info->fccIOProc != FOURCC_MEM || info->cchBuffer < 0 || (!info->pchBuffer && info->cchBuffer > 0)) {
        info->wErrorRet = MMIOERR_INVALIDFILE;
        return nullptr;
    }
    auto* file = new (std::nothrow) MmioFile;
    if (!file) {
        info->wErrorRet = MMIOERR_OUTOFMEMORY;
        return nullptr;
    }
    file->memory = info->pchBuffer;
    file->size = uint64_t(info->cchBuffer);
    info->wErrorRet = 0;
    return file;
}

HMMIO OpenDiskFile(const char* fileName, MMIOINFO* info, uint32_t flags) {
    auto fail = [info](uint32_t error) -> HMMIO {
        if (info) info->wErrorRet = uint16_t(error);
        return nullptr;
    };
    std::unique_ptr<MmioFile> file(new (std::nothrow) MmioFile);
    if (!file) return fail(MMIOERR_OUTOFMEMORY);
    const int fd = files::OpenRegularFile(fileName);
    if (fd < 0) return fail(MMIOERR_FILENOTFOUND);
    file->stream = fdopen(fd, "rb");
    // Without a stream the descriptor is still ours to close; from here on ~MmioFile closes it
    // through the stream.
    if (!file->stream) {
        ::close(fd);
        return fail(MMIOERR_OUTOFMEMORY);
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) return fail(MMIOERR_CANNOTOPEN);
    file->size = uint64_t(status.st_size);
    if (flags & MMIO_ALLOCBUF) {
        file->streamBuffer.reset(new (std::nothrow) char[kFileBufferSize]);
        if (!file->streamBuffer) return fail(MMIOERR_OUTOFMEMORY);
        // setvbuf has to come before the stream's first read.
        std::setvbuf(file->stream, file->streamBuffer.get(), _IOFBF, kFileBufferSize);
    }
    if (info) info->wErrorRet = 0;
    return file.release();
}

bool IsContainer(FOURCC id) { return id == FOURCC_RIFF || id == FOURCC_LIST; }

// The first flag set in this order decides; with none, the next chunk matches whatever it is.
bool Matches(const MMCKINFO& wanted, FOURCC id, FOURCC type, uint32_t flags) {
    if (flags & MMIO_FINDRIFF) return id == FOURCC_RIFF && type == wanted.fccType;
    if (flags & MMIO_FINDLIST) return id == FOURCC_LIST && type == wanted.fccType;
    if (flags & MMIO_FINDCHUNK) return id == wanted.ckid;
    return true;
}

}  // namespace

HMMIO mmioOpen(const char* fileName, MMIOINFO* info, uint32_t flags) {
    if (fileName) return OpenDiskFile(fileName, info, flags);
    if (!info) return nullptr;
    return OpenMemoryFile(info);
}

int32_t mmioRead(HMMIO file, void* buffer, int32_t count) {
    if (!file || count < 0 || (!buffer && count > 0)) return -1;
    const int64_t got = file->ReadAt(file->position, buffer, uint64_t(count));
    if (got > 0) file->position += uint64_t(got);
    return int32_t(got);
}

MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, uint32_t flags) {
    if (!file || !chunk) return MMIOERR_INVALIDFILE;
    uint64_t end = file->size;
    // A parent that claims more than the file holds is cut to the file's size.
    if (parent) end = std::min<uint64_t>(end, uint64_t(parent->dwDataOffset) + parent->cksize);
    uint64_t at = file->position;
    while (at + 8 <= end) {
        uint8_t header[12];
        if (file->ReadAt(at, header, 8) != 8) return MMIOERR_CANNOTREAD;
        const FOURCC id = LittleEndian32(header);
        const uint32_t size = LittleEndian32(header + 4);
        const uint64_t dataOffset = at + 8;
        FOURCC type = 0;
        if (IsContainer(id)) {
            if (dataOffset + 4 > end) break;
            if (file->ReadAt(dataOffset, header + 8, 4) != 4) return MMIOERR_CANNOTREAD;
            type = LittleEndian32(header + 8);
        }
        if (dataOffset > UINT32_MAX) break;
        if (Matches(*chunk, id, type, flags)) {
            *chunk = MMCKINFO{id, size, type, uint32_t(dataOffset), 0};
            // A container's position also skips its type: a RIFF header at 0 gives data offset 8
            // and position 12. The offset stays 8 because cksize counts the type.
            file->position = dataOffset + (IsContainer(id) ? 4 : 0);
            return 0;
        }
        // Chunks start at even offsets: data at 20 with size 5 puts the next header at 26. Each
        // round advances at least 8 bytes, so the loop ends even on zero sizes.
        at = dataOffset + size + (size & 1);
    }
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, uint32_t /*flags*/) {
    if (!file || !chunk) return MMIOERR_INVALIDFILE;
    // May land beyond the end when the header overstates its size; mmioRead and mmioBytesLeft then
    // give 0.
    file->position = uint64_t(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    return 0;
}

MMRESULT mmioClose(HMMIO file, uint32_t /*flags*/) {
    delete file;
    return 0;
}

uint32_t mmioBytesLeft(HMMIO file) {
    if (!file || file->position >= file->size) return 0;
    return uint32_t(std::min<uint64_t>(file->size - file->position, UINT32_MAX));
}

}  // namespace sonomerge::platform
