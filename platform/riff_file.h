#pragma once
// RIFF files read through the classic multimedia file calls: a file on disk (buffered,
// read-only) or a memory file. Whatever a chunk header claims, nothing outside the file or
// the memory block is ever read.

#include <cstdint>

#include "sonomerge/platform/memory_file.h"

namespace sonomerge::platform {

constexpr uint32_t MMIO_READ = 0x0000;
constexpr uint32_t MMIO_ALLOCBUF = 0x00010000;
constexpr uint32_t MMIO_FINDCHUNK = 0x0010;
constexpr uint32_t MMIO_FINDRIFF = 0x0020;
constexpr uint32_t MMIO_FINDLIST = 0x0040;

constexpr uint32_t MMIOERR_FILENOTFOUND = 257;
constexpr uint32_t MMIOERR_OUTOFMEMORY = 258;
constexpr uint32_t MMIOERR_CANNOTOPEN = 259;
constexpr uint32_t MMIOERR_CANNOTREAD = 261;
constexpr uint32_t MMIOERR_CANNOTSEEK = 263;
constexpr uint32_t MMIOERR_CHUNKNOTFOUND = 265;
constexpr uint32_t MMIOERR_INVALIDFILE = 272;

struct MMCKINFO {
    FOURCC ckid = 0;
    uint32_t cksize = 0;
    FOURCC fccType = 0;         // form or list type of RIFF and LIST chunks
    uint32_t dwDataOffset = 0;  // offset of the chunk's data from the start of the file
    uint32_t dwFlags = 0;
};

struct MmioFile;  // owned by the caller between mmioOpen and mmioClose
using HMMIO = MmioFile*;
using MMRESULT = uint32_t;

// Opens fileName, or with no file name the memory file that info describes; null on failure
// (the reason in info->wErrorRet when info is given).
HMMIO mmioOpen(const char* fileName, MMIOINFO* info, uint32_t flags);
// Bytes read from the current position (not limited to the current chunk); 0 at the end, -1 on error.
int32_t mmioRead(HMMIO file, void* buffer, int32_t count);
// Finds a chunk from the current position, within parent when given, and moves into its data.
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, uint32_t flags);
// Moves past the end of the chunk and its pad byte.
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, uint32_t flags);
MMRESULT mmioClose(HMMIO file, uint32_t flags);
// Bytes between the current position and the end of the file (0 when beyond it).
uint32_t mmioBytesLeft(HMMIO file);

}  // namespace sonomerge::platform
