#include "source_format.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "sonomerge/error.h"

namespace sonomerge {
namespace {

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT share these 14 bytes after their first two, which
// hold the format tag the subformat stands for.
constexpr uint8_t SubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Read16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }
uint32_t Read32(const uint8_t* bytes) { return uint32_t(Read16(bytes)) | uint32_t(Read16(bytes + 2)) << 16; }

std::string TagText(uint16_t tag) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(tag));
    return text;
}

// The GUID as it is written: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string GuidText(const uint8_t* guid) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(Read32(guid)),
                  unsigned(Read16(guid + 4)), unsigned(Read16(guid + 6)), guid[8], guid[9], guid[10], guid[11],
                  guid[12], guid[13], guid[14], guid[15]);
    return text;
}

constexpr const char* Encodings = "PCM of 8, 16, 24 or 32 bits, or 32-bit IEEE float";

[[noreturn]] void Unsupported(const std::string& found, const std::string& loadable = Encodings) {
    throw Error(Errc::UnsupportedFormat, "Cannot load " + found + ": a Mixer loads " + loadable);
}

[[noreturn]] void Damaged(const std::string& what) {
    throw Error(Errc::BadWave, "The WAVE_FORMAT_EXTENSIBLE format chunk is damaged: " + what);
}

SampleEncoding PcmEncoding(uint16_t bits) {
    switch (bits) {
        case 8:
            return SampleEncoding::Unsigned8;
        case 16:
            return SampleEncoding::Signed16;
        case 24:
            return SampleEncoding::Signed24;
        case 32:
            return SampleEncoding::Signed32;
        default:
            Unsupported("PCM samples of " + std::to_string(bits) + " bits");
    }
}

SampleEncoding EncodingOf(uint16_t tag, uint16_t bits) {
    if (tag == platform::WAVE_FORMAT_PCM) return PcmEncoding(bits);
    if (bits != 32) Unsupported("IEEE float samples of " + std::to_string(bits) + " bits");
    return SampleEncoding::Float32;
}

// The tag that the extension's subformat stands for; its container width is the record's.
uint16_t SubformatTag(const platform::WaveFormat& record, std::span<const uint8_t> extension) {
    if (extension.size() < ExtensibleRecordBytes - 16) Damaged("it holds less than 40 bytes");
    const uint16_t extensionSize = Read16(extension.data());
    if (extensionSize < 22) Damaged("its extension holds " + std::to_string(extensionSize) + " bytes, not 22");
    const uint16_t validBits = Read16(extension.data() + 2);
    if (validBits > record.bitsPerSample)
        Damaged(std::to_string(validBits) + " valid bits in samples of " + std::to_string(record.bitsPerSample));
    const uint8_t* guid = extension.data() + 8;
    const uint16_t tag = Read16(guid);
    const bool known = std::equal(std::begin(SubformatTail), std::end(SubformatTail), guid + 2);
    if (!known || (tag != platform::WAVE_FORMAT_PCM && tag != WaveFormatIeeeFloat))
        Unsupported("the WAVE_FORMAT_EXTENSIBLE subformat " + GuidText(guid));
    return tag;
}

}  // namespace

uint32_t SourceFormat::SampleBytes() const {
    switch (encoding) {
        case SampleEncoding::Unsigned8:
            return 1;
        case SampleEncoding::Signed16:
            return 2;
        case SampleEncoding::Signed24:
            return 3;
        case SampleEncoding::Signed32:
        case SampleEncoding::Float32:
            return 4;
    }
    return 1;
}

SourceFormat DescribeSource(const platform::WaveFormat& record, std::span<const uint8_t> extension) {
    uint16_t tag = record.formatTag;
    if (tag == WaveFormatExtensible)
        tag = SubformatTag(record, extension);
    else if (tag != platform::WAVE_FORMAT_PCM && tag != WaveFormatIeeeFloat)
        Unsupported("the format tag " + TagText(tag));
    SourceFormat source;
    source.encoding = EncodingOf(tag, record.bitsPerSample);
    if (record.channels != 1 && record.channels != 2)
        Unsupported("a wave of " + std::to_string(record.channels) + " channels", "mono or stereo");
    if (record.samplesPerSec == 0) Unsupported("a wave of 0 samples per second", "a rate above 0");
    source.channels = record.channels;
    source.rate = record.samplesPerSec;
    return source;
}

SampleEncoding OutputEncoding(const platform::WaveFormat& output) {
    return output.bitsPerSample == 16 ? SampleEncoding::Signed16 : SampleEncoding::Unsigned8;
}

}  // namespace sonomerge
