#pragma once
// Writes PCM samples (unsigned 8-bit or signed 16-bit) as a WAV file while they are produced. The data length is
// given at the start, so the header is final before the first sample and the output needs no
// seeking back: a pipe or a FIFO takes it as well as a file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

namespace sonomerge::tools {

// The most sample bytes a WAV file's 32-bit sizes can describe.
constexpr uint64_t WavDataBytesMax = UINT32_MAX - 36 - 1;

class WavWriter {
public:
    // Creates or empties the file and writes the header for dataBytes (at most WavDataBytesMax).
    WavWriter(const std::filesystem::path& path, uint16_t channels, uint32_t samplesPerSec, uint32_t dataBytes,
              uint16_t bitsPerSample = 8);

    // False once the file could not be opened or a write failed.
    bool good() const { return static_cast<bool>(out_); }
    void write(std::span<const std::byte> samples);
    // Adds the pad byte and closes the file; false when a write failed or the samples written
    // do not add up to the length announced in the header.
    bool finish();

private:
    std::ofstream out_;
    uint32_t dataBytes_;
    uint64_t written_ = 0;
};

}  // namespace sonomerge::tools
