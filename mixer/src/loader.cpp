// SonomergeOpenWave: a PCM WAV image from a file, a resource or a memory file, by the classic
// entries' rules (a Mixer reads its sounds through sound_loader.h).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "conversion.h"
#include "messages.h"
#include "platform/riff_file.h"
#include "session.h"

namespace sonomerge {
namespace {

using platform::mmioFOURCC;

// The six fields DecodeFormat reads take 2 + 2 + 4 + 4 + 2 + 2 bytes. A format chunk may be
// longer; its remainder is never read.
constexpr size_t FormatRecordBytes = 16;
// One less than the array, so that a copy of this length leaves the last byte untouched; longer
// names are cut.
constexpr size_t NameCapacity = sizeof(MixWave::name) - 1;

// Put together byte by byte, low byte first as RIFF stores them, so neither the host's byte order
// nor the buffer's alignment matters. The bytes 44 AC 00 00 give 0xAC44, a rate of 44100.
uint16_t Read16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }
uint32_t Read32(const uint8_t* bytes) { return uint32_t(Read16(bytes)) | uint32_t(Read16(bytes + 2)) << 16; }

platform::WaveFormat DecodeFormat(const uint8_t* bytes) {
    platform::WaveFormat format;
    format.formatTag = Read16(bytes);
    format.channels = Read16(bytes + 2);
    format.samplesPerSec = Read32(bytes + 4);
    format.avgBytesPerSec = Read32(bytes + 8);
    format.blockAlign = Read16(bytes + 12);
    format.bitsPerSample = Read16(bytes + 14);
    return format;
}

// Everything a load holds until it succeeds; whatever is still held is released on failure.
struct LoadState {
    // Set before anything is opened, and given up only when the load has succeeded.
    std::unique_ptr<MixWave> wave;
    platform::HMMIO file = nullptr;
    platform::HGLOBAL resource = nullptr;
    // Allocated with malloc, hence the free below. Null again once the conversion has taken the
    // buffer over.
    uint8_t* samples = nullptr;

    // The file is closed before the resource is released, because a file opened on a resource
    // reads that resource's bytes in place.
    ~LoadState() {
        if (file) platform::mmioClose(file, 0);
        if (resource) platform::FreeResource(resource);
        std::free(samples);
    }
};

enum class SourceKind { Resource, Memory, File };

// The source flags, tested in the documented order.
SourceKind KindOf(uint32_t flags) {
    // The resource flag wins if both are set; with neither, the source is taken as a file name.
    if (flags & OpenFromResource) return SourceKind::Resource;
    if (flags & OpenFromMemory) return SourceKind::Memory;
    return SourceKind::File;
}

// A resource is named either by a small integer stored in the pointer itself or by a string. The
// integer must not be dereferenced, so it is printed in decimal instead.
std::string ResourceName(const void* source) {
    if (platform::IS_INTRESOURCE(source)) return std::to_string(reinterpret_cast<uintptr_t>(source));
    return static_cast<const char*>(source);
}

// Takes info by reference because the callers read wErrorRet from it after a failure.
platform::HMMIO OpenMemory(platform::MMIOINFO& info) { return platform::mmioOpen(nullptr, &info, platform::MMIO_READ); }

// Opens the resource's bytes as a memory file. Each handle goes into state as soon as it is
// obtained, so a throw at a later step still releases the earlier ones.
void OpenResource(LoadState& state, const void* source, platform::HINSTANCE instance) {
    const char* name = static_cast<const char*>(source);
    platform::HRSRC found = platform::FindResource(instance, name, "WAVE");
    state.resource = platform::LoadResource(instance, found);
    if (!state.resource) throw Error(Errc::OpenFailed, "Failed to open \"WAVE\" resource " + ResourceName(source));
    const void* bytes = platform::LockResource(state.resource);
    if (!bytes) throw Error(Errc::OpenFailed, "Failed to lock \"WAVE\" resource");
    platform::MMIOINFO info;
    info.fccIOProc = platform::FOURCC_MEM;
    // No copy is made: the resource has to stay loaded for as long as state.file is open.
    info.pchBuffer = static_cast<const uint8_t*>(bytes);
    info.cchBuffer = int32_t(platform::SizeofResource(instance, found));
    info.adwInfo[0] = 0;
    state.file = OpenMemory(info);
    if (!state.file)
        throw Error(Errc::OpenFailed, "Failed to open resource, mmioOpen error= " + std::to_string(info.wErrorRet) +
                                          ".#13May need to make sure resource is marked read-write");
}

// On return state.file is open; a failure to open throws instead. Only the resource path also
// fills state.resource.
void OpenSource(LoadState& state, const void* source, platform::HINSTANCE instance, SourceKind kind) {
    if (kind == SourceKind::Resource) return OpenResource(state, source, instance);
    if (kind == SourceKind::Memory) {
        platform::MMIOINFO info;
        // Works on a copy, so that the open does not write its results into the caller's
        // structure. A null source leaves the defaults in place.
        if (source) info = *static_cast<const platform::MMIOINFO*>(source);
        state.file = OpenMemory(info);
        if (!state.file)
            throw Error(Errc::OpenFailed,
                        "Failed to open memory file, mmioOpen error=" + std::to_string(info.wErrorRet) +
                            ".#13May need to make sure memory is read-write");
        return;
    }
    // The name is also appended to the error message, where a null pointer would be undefined
    // behaviour.
    const char* fileName = source ? static_cast<const char*>(source) : "";
    state.file = platform::mmioOpen(fileName, nullptr, platform::MMIO_ALLOCBUF | platform::MMIO_READ);
    if (!state.file) throw Error(Errc::OpenFailed, std::string("Failed to open wave file ") + fileName);
}

// A memory source points to an MMIOINFO and not to text, so it is ruled out before the pointer is
// read as a string. Integer resource 101 becomes "res#101".
void SetName(MixWave& wave, const void* source, SourceKind kind) {
    std::string name;
    if (kind == SourceKind::Memory)
        name = "memory";
    else if (!platform::IS_INTRESOURCE(source))
        name = static_cast<const char*>(source);
    else
        name = "res#" + std::to_string(reinterpret_cast<uintptr_t>(source) & 0xFFFF);
    std::strncpy(wave.name, name.c_str(), NameCapacity);
}

}  // namespace

// Checks the device, opens the source, walks the RIFF chunks, then reads and converts the samples
// to the session's format. Every refusal is a thrown Error, and until the end everything obtained
// belongs to state, so no failure path needs its own cleanup.
MixWave* MixSession::OpenWave(const void* source, platform::HINSTANCE instance, uint32_t flags) {
    const platform::WaveFormat& format = Format();
    // A query only asks whether the device takes the format and opens nothing, so no handle is
    // passed. It comes first, before any memory or file is claimed.
    if (platform::waveOutOpen(*settings_.driver, nullptr, settings_.deviceId, format, nullptr,
                              platform::WAVE_FORMAT_QUERY) != platform::MMSYSERR_NOERROR)
        throw Error(Errc::UnsupportedFormat, "The waveform device can´t play this format");

    LoadState state;
    state.wave.reset(new (std::nothrow) MixWave);
    if (!state.wave) throw Error(Errc::OutOfMemory, messages::OutOfMemory);
    OpenSource(state, source, instance, KindOf(flags));

    platform::MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (platform::mmioDescend(state.file, &riff, nullptr, platform::MMIO_FINDRIFF) != 0)
        throw Error(Errc::BadWave, "This is not a WAVE file");
    platform::MMCKINFO chunk;
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // Passing riff as the parent confines the search to the WAVE form.
    if (platform::mmioDescend(state.file, &chunk, &riff, platform::MMIO_FINDCHUNK) != 0)
        throw Error(Errc::BadWave, "WAVE file is corrupted");
    uint8_t formatBytes[FormatRecordBytes];
    if (platform::mmioRead(state.file, formatBytes, FormatRecordBytes) != int32_t(FormatRecordBytes))
        throw Error(Errc::BadWave, "Failed to read format chunk");
    state.wave->fileFormat = DecodeFormat(formatBytes);
    if (state.wave->fileFormat.formatTag != platform::WAVE_FORMAT_PCM)
        throw Error(Errc::BadWave, "The file is not a PCM file");

    // Moves to the end of the format chunk. With an 18-byte chunk two bytes are still unread here,
    // and the next search would take them for the start of a chunk header. Searches run forward,
    // so the data chunk must follow the format chunk.
    platform::mmioAscend(state.file, &chunk, 0);
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (platform::mmioDescend(state.file, &chunk, &riff, platform::MMIO_FINDCHUNK) != 0)
        throw Error(Errc::BadWave, "WAVE file has no data chunk");
    if (chunk.cksize == 0) throw Error(Errc::BadWave, "The data chunk has no data");
    // A header may claim more than the file holds: such a claim is never allocated.
    if (chunk.cksize > platform::mmioBytesLeft(state.file) || chunk.cksize > uint32_t(INT32_MAX))
        throw Error(Errc::BadWave, "Failed to read data chunk");
    // Cannot overflow, as sizes above INT32_MAX were refused just above.
    int32_t byteCount = int32_t(chunk.cksize);
    // The limit applies to the length after conversion, which may differ from the file's, and is
    // tested before the samples are allocated.
    if (ConvertedLength(format, state.wave->fileFormat, byteCount) > MaxWaveBytes)
        throw Error(Errc::OutOfMemory, messages::OutOfMemory);
    state.samples = static_cast<uint8_t*>(std::malloc(size_t(byteCount)));
    if (!state.samples) throw Error(Errc::OutOfMemory, messages::OutOfMemory);
    if (platform::mmioRead(state.file, state.samples, byteCount) != byteCount)
        throw Error(Errc::BadWave, "Failed to read data chunk");

    // From here the buffer is the conversion's to manage. Clearing state.samples keeps the
    // destructor from freeing it a second time, also when the conversion fails.
    uint8_t* samples = std::exchange(state.samples, nullptr);
    uint8_t* converted = ConvertWave(format, state.wave->fileFormat, samples, byteCount);
    if (!converted) throw Error(Errc::UnsupportedFormat, "Failed to convert wave format");
    // Both handles are cleared as they are released, so that the destructor does not release them
    // again. The file goes first, for the same reason as there.
    platform::mmioClose(std::exchange(state.file, nullptr), 0);
    if (state.resource) platform::FreeResource(std::exchange(state.resource, nullptr));

    // The caller receives the wave as a plain pointer and owns it; state has nothing left to
    // release.
    MixWave* wave = state.wave.release();
    wave->header.data = converted;
    wave->header.bufferLength = uint32_t(byteCount);
    SetName(*wave, source, KindOf(flags));
    return wave;
}

}  // namespace sonomerge
