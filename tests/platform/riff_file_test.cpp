/*
 * Walks RIFF images through the mmio calls and checks what is found, read and refused. The builder
 * makes an image, often with false sizes, and the fixture opens it from disk or from memory. A
 * test then descends into the RIFF chunk first and passes it as the parent when it looks for
 * chunks inside. The fixture owns the open file and the bytes behind it, so tests close nothing
 * themselves. The suites at the end use no fixture state and check opens that must fail.
 */
#include "platform/riff_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/wav_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/non_regular_files.h"

namespace platform = sonomerge::platform;

namespace {

using namespace testing_support;
using platform::mmioFOURCC;

constexpr platform::FOURCC WAVE = mmioFOURCC('W', 'A', 'V', 'E');
// Chunk ids are four characters long, so the trailing space belongs to the id.
constexpr platform::FOURCC FMT = mmioFOURCC('f', 'm', 't', ' ');
constexpr platform::FOURCC DATA = mmioFOURCC('d', 'a', 't', 'a');

// Every test runs on a file on disk and on a memory file holding the same bytes.
enum class Source { Disk, Memory };
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Source.
void PrintTo(Source source, std::ostream* os) { *os << (source == Source::Disk ? "disk" : "memory"); }

class RiffFile : public ::testing::TestWithParam<Source> {
protected:
    platform::HMMIO Open(const Bytes& bytes) {
        // An exact-size heap copy, so that a read beyond the image is caught by the sanitizer.
        image_ = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), image_.get());
        if (GetParam() == Source::Disk) {
            path_ = folder_.write("image.riff", bytes);
            return Keep(platform::mmioOpen(path_.c_str(), nullptr, platform::MMIO_ALLOCBUF | platform::MMIO_READ));
        }
        // A memory file has no path: the procedure code selects it, and the buffer and its signed
        // 32-bit size describe the image.
        platform::MMIOINFO info;
        info.fccIOProc = platform::FOURCC_MEM;
        info.pchBuffer = image_.get();
        info.cchBuffer = int32_t(bytes.size());
        return Keep(platform::mmioOpen(nullptr, &info, platform::MMIO_READ));
    }

    // Takes ownership, which closes the file of an earlier Open; a test that opens several in a
    // loop may use only the latest handle.
    platform::HMMIO Keep(platform::HMMIO file) {
        file_.reset(file);
        return file;
    }

    // unique_ptr does not call its deleter on null, so a failed open never gets to mmioClose.
    struct Closer {
        void operator()(platform::MmioFile* file) const { platform::mmioClose(file, 0); }
    };
    TempFolder folder_;
    std::string path_;
    std::unique_ptr<uint8_t[]> image_;
    // Declared last so that it is destroyed first: the file is closed before its image is freed
    // and its folder removed.
    std::unique_ptr<platform::MmioFile, Closer> file_;
};

const Bytes kFormat = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0};

TEST_P(RiffFile, DescendsIntoFormAndChunksAndReads) {
    platform::HMMIO file = Open(Riff("WAVE", {Chunk("fmt ", kFormat), Chunk("data", {10, 20, 30})}));
    ASSERT_NE(file, nullptr);
    platform::MMCKINFO riff;
    riff.fccType = WAVE;
    ASSERT_EQ(platform::mmioDescend(file, &riff, nullptr, platform::MMIO_FINDRIFF), 0u);
    // The id and the size take 4 bytes each, so the data starts at 8, with the form type counted
    // as part of it.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    platform::MMCKINFO chunk;
    chunk.ckid = DATA;  // skips "fmt " on the way
    ASSERT_EQ(platform::mmioDescend(file, &chunk, &riff, platform::MMIO_FINDCHUNK), 0u);
    // The true length, without the pad byte that the builder adds after three bytes.
    EXPECT_EQ(chunk.cksize, 3u);
    uint8_t bytes[3];
    EXPECT_EQ(platform::mmioRead(file, bytes, 3), 3);
    EXPECT_EQ(bytes[2], 30);
}

// Reads are bounded by the file and not by the chunk, so a caller has to limit its reads by cksize
// itself.
TEST_P(RiffFile, ReadGoesOnPastTheChunkEnd) {
    platform::HMMIO file = Open(Riff("WAVE", {Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", {7, 7})}));
    platform::MMCKINFO riff;
    riff.fccType = WAVE;
    ASSERT_EQ(platform::mmioDescend(file, &riff, nullptr, platform::MMIO_FINDRIFF), 0u);
    platform::MMCKINFO chunk;
    chunk.ckid = FMT;
    ASSERT_EQ(platform::mmioDescend(file, &chunk, &riff, platform::MMIO_FINDCHUNK), 0u);
    uint8_t bytes[8];
    ASSERT_EQ(platform::mmioRead(file, bytes, 8), 8);
    EXPECT_EQ(bytes[4], 'd');  // the next chunk's header follows the four format bytes
}

// The "odd " data fills offsets 20 to 22 and its pad byte 23. After one byte is read, ascending
// has to go from 21 to 24; stopping at 23 would make the next id start with the pad byte.
TEST_P(RiffFile, AscendSkipsTheRestAndThePadByte) {
    platform::HMMIO file = Open(Riff("WAVE", {Chunk("odd ", {1, 2, 3}), Chunk("data", {9})}));
    platform::MMCKINFO riff;
    riff.fccType = WAVE;
    ASSERT_EQ(platform::mmioDescend(file, &riff, nullptr, platform::MMIO_FINDRIFF), 0u);
    platform::MMCKINFO chunk;
    // With no search flag the next chunk is taken whatever its id, and ckid is filled in from the
    // file.
    ASSERT_EQ(platform::mmioDescend(file, &chunk, &riff, 0), 0u);
    EXPECT_EQ(chunk.ckid, mmioFOURCC('o', 'd', 'd', ' '));
    uint8_t byte;
    ASSERT_EQ(platform::mmioRead(file, &byte, 1), 1);
    ASSERT_EQ(platform::mmioAscend(file, &chunk, 0), 0u);
    platform::MMCKINFO next;
    ASSERT_EQ(platform::mmioDescend(file, &next, &riff, 0), 0u);
    EXPECT_EQ(next.ckid, DATA);
}

// The RIFF chunk itself is intact: MMIO_FINDRIFF has to compare the form type as well as the id.
TEST_P(RiffFile, OtherFormTypeIsNotFound) {
    platform::HMMIO file = Open(Riff("AVI ", {Chunk("data", {1})}));
    platform::MMCKINFO riff;
    riff.fccType = WAVE;
    EXPECT_EQ(platform::mmioDescend(file, &riff, nullptr, platform::MMIO_FINDRIFF), platform::MMIOERR_CHUNKNOTFOUND);
}

TEST_P(RiffFile, SearchStopsAtTheParentsEnd) {
    // The parent claims only its form type and the first chunk: "data" lies outside it.
    Bytes fmt = Chunk("fmt ", kFormat);
    // The claim is 4 + (8 + 16) = 28 bytes, so the parent ends at 8 + 28 = 36, just where the
    // header of "data" begins.
    platform::HMMIO file = Open(Riff("WAVE", {fmt, Chunk("data", {1, 2})}, uint32_t(4 + fmt.size())));
    platform::MMCKINFO riff;
    riff.fccType = WAVE;
    ASSERT_EQ(platform::mmioDescend(file, &riff, nullptr, platform::MMIO_FINDRIFF), 0u);
    platform::MMCKINFO chunk;
    chunk.ckid = DATA;
    EXPECT_EQ(platform::mmioDescend(file, &chunk, &riff, platform::MMIO_FINDCHUNK), platform::MMIOERR_CHUNKNOTFOUND);
}

TEST_P(RiffFile, ClaimsBeyondTheFileNeverReadOutsideIt) {
    // A data chunk that claims 1 MB, and a RIFF size that claims 4 GB.
    platform::HMMIO file = Open(Riff("WAVE", {Chunk("data", {1, 2, 3, 4}, 1u << 20)}, 0xFFFFFFF0u));
    platform::MMCKINFO riff;
    riff.fccType = WAVE;
    ASSERT_EQ(platform::mmioDescend(file, &riff, nullptr, platform::MMIO_FINDRIFF), 0u);
    platform::MMCKINFO chunk;
    chunk.ckid = DATA;
    ASSERT_EQ(platform::mmioDescend(file, &chunk, &riff, platform::MMIO_FINDCHUNK), 0u);
    // The claimed size is reported unchanged, so it says nothing about how much can be read;
    // mmioBytesLeft gives the 4 bytes that exist.
    EXPECT_EQ(chunk.cksize, 1u << 20);
    EXPECT_EQ(platform::mmioBytesLeft(file), 4u);
    Bytes buffer(64);
    EXPECT_EQ(platform::mmioRead(file, buffer.data(), 64), 4);
    EXPECT_EQ(platform::mmioRead(file, buffer.data(), 64), 0);
    // The target, 20 + 1048576, is past the end of the 24-byte file. Ascending still succeeds and
    // leaves nothing to read.
    ASSERT_EQ(platform::mmioAscend(file, &chunk, 0), 0u);  // far beyond the end
    EXPECT_EQ(platform::mmioBytesLeft(file), 0u);
    EXPECT_EQ(platform::mmioRead(file, buffer.data(), 64), 0);
    platform::MMCKINFO next;
    // The parent claims nearly 4 GB, so its end cannot stop this search; the end of the file has
    // to.
    EXPECT_EQ(platform::mmioDescend(file, &next, &riff, 0), platform::MMIOERR_CHUNKNOTFOUND);
}

TEST_P(RiffFile, TruncatedHeadersAreNotFound) {
    const Bytes full = Riff("WAVE", {Chunk("data", {1})});
    // The cuts fall before any byte, inside the RIFF id, after the size, one byte short of the
    // form type, and three bytes into the header of the inner chunk.
    for (size_t size : {size_t(0), size_t(3), size_t(8), size_t(11), size_t(15)}) {
        platform::HMMIO file = Open(Bytes(full.begin(), full.begin() + long(size)));
        // Even an empty image opens, since an array of zero elements still has a non-null address;
        // the failure comes at the first descend.
        ASSERT_NE(file, nullptr) << size;
        platform::MMCKINFO riff;
        riff.fccType = WAVE;
        const bool foundRiff = platform::mmioDescend(file, &riff, nullptr, platform::MMIO_FINDRIFF) == 0;
        // Id, size and form type need 4 + 4 + 4 = 12 bytes, so of these sizes only 15 gets as far
        // as the chunk search.
        EXPECT_EQ(foundRiff, size >= 12) << size;
        if (!foundRiff) continue;
        platform::MMCKINFO chunk;
        chunk.ckid = DATA;
        EXPECT_NE(platform::mmioDescend(file, &chunk, &riff, platform::MMIO_FINDCHUNK), 0u) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(BothSources, RiffFile, ::testing::Values(Source::Disk, Source::Memory),
                         [](const auto& info) { return info.param == Source::Disk ? "Disk" : "Memory"; });

TEST(RiffOpen, MissingFileFails) {
    TempFolder folder;
    const std::string missing = (folder.path() / "missing.wav").string();
    EXPECT_EQ(platform::mmioOpen(missing.c_str(), nullptr, platform::MMIO_READ), nullptr);
}

class RiffOpenNonRegular : public ::testing::TestWithParam<testing_support::NonRegularFile> {};

// A folder, a FIFO or a device never gives a wave: refused at once, as a missing file is.
TEST_P(RiffOpenNonRegular, FailsAsAMissingFileDoes) {
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "sound.wav";
    // Opening a FIFO for reading normally waits for a writer, so an open that did not look at the
    // kind of file first could hang here.
    GetParam().make(path);
    platform::MMIOINFO info;
    // The info block is passed for its wErrorRet alone, which brings back the reason for a null
    // handle.
    EXPECT_EQ(platform::mmioOpen(path.c_str(), &info, platform::MMIO_READ | platform::MMIO_ALLOCBUF), nullptr);
    EXPECT_EQ(info.wErrorRet, platform::MMIOERR_FILENOTFOUND);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RiffOpenNonRegular, ::testing::ValuesIn(testing_support::NonRegularFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// One way to describe a memory file wrongly. Each row spoils a single field and keeps the others
// usable, so a refusal can be put down to that field.
struct BadMemoryCase {
    const char* name;
    platform::FOURCC procedure;
    bool withBuffer;
    int32_t size;
};

void PrintTo(const BadMemoryCase& c, std::ostream* os) { *os << c.name; }

class BadMemoryFile : public ::testing::TestWithParam<BadMemoryCase> {};

TEST_P(BadMemoryFile, IsRefusedWithAReason) {
    static const uint8_t bytes[4] = {};
    platform::MMIOINFO info;
    info.fccIOProc = GetParam().procedure;
    info.pchBuffer = GetParam().withBuffer ? bytes : nullptr;
    info.cchBuffer = GetParam().size;
    EXPECT_EQ(platform::mmioOpen(nullptr, &info, platform::MMIO_READ), nullptr);
    // Any nonzero reason passes; the exact code is left open.
    EXPECT_NE(info.wErrorRet, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadMemoryFile,
                         ::testing::Values(BadMemoryCase{"not_a_memory_procedure", 0, true, 4},
                                           BadMemoryCase{"no_buffer", platform::FOURCC_MEM, false, 4},
                                           BadMemoryCase{"negative_size", platform::FOURCC_MEM, true, -1}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
