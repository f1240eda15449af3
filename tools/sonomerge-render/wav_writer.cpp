/*
 * Streams PCM samples to a WAV file behind a header computed entirely from the announced data
 * length. The constructor writes the header, write appends samples and counts them, and finish
 * pads, closes and compares the count with the announcement.
 */
#include "wav_writer.h"

#include <string>

namespace sonomerge::tools {
namespace {

void put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first, to match put16's little-endian order: 0x12345678 becomes 78 56 34 12.
void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path, uint16_t channels, uint32_t samplesPerSec, uint32_t dataBytes,
                     uint16_t bitsPerSample)
    : out_(path, std::ios::binary | std::ios::trunc), dataBytes_(dataBytes) {
    const auto frameBytes = static_cast<uint16_t>(channels * (bitsPerSample / 8));
    const uint32_t pad = dataBytes % 2;  // chunks are word-aligned
    std::string header;
    header += "RIFF";
    // Counts everything after this field, pad included: 5 data bytes give 4 + 24 + 14 = 42. The
    // data chunk's own size below stays 5, without the pad.
    put32(header, 4 + (8 + 16) + (8 + dataBytes + pad));
    header += "WAVEfmt ";
    put32(header, 16);
    put16(header, 1);
    put16(header, channels);
    put32(header, samplesPerSec);
    put32(header, samplesPerSec * frameBytes);
    put16(header, frameBytes);
    put16(header, bitsPerSample);
    header += "data";
    put32(header, dataBytes);
    out_.write(header.data(), static_cast<std::streamsize>(header.size()));
}

void WavWriter::write(std::span<const std::byte> samples) {
    out_.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
    written_ += samples.size();
}

bool WavWriter::finish() {
    if (dataBytes_ % 2 != 0) out_.put('\0');
    out_.close();
    // Tested after close, so that a failure while flushing the last buffered bytes counts too.
    return static_cast<bool>(out_) && written_ == dataBytes_;
}

}  // namespace sonomerge::tools
