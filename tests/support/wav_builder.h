#pragma once
// RIFF images built byte by byte, damaged ones too, and PCM WAV images, for the tests, the
// fuzzers' seeds and the benchmarks.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

inline void Append32(Bytes& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
}
inline void Append16(Bytes& bytes, uint16_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}
// Byte by byte: GCC 12 takes a ranged insert of the four for an overflow at -O2.
inline void AppendId(Bytes& bytes, const std::string& id) {
    for (size_t i = 0; i < 4; ++i) bytes.push_back(uint8_t(id.at(i)));
}

// A chunk with its header, data and pad byte; claimedSize replaces the true size in the header.
inline Bytes Chunk(const std::string& id, const Bytes& data, std::optional<uint32_t> claimedSize = std::nullopt) {
    Bytes bytes;
    AppendId(bytes, id);
    Append32(bytes, claimedSize.value_or(uint32_t(data.size())));
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (data.size() % 2) bytes.push_back(0);
    return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A RIFF chunk of the given form type holding the given chunks.
inline Bytes Riff(const std::string& formType, std::initializer_list<Bytes> chunks,
                  std::optional<uint32_t> claimedSize = std::nullopt) {
    Bytes body;
    AppendId(body, formType);
    for (const Bytes& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
    return Chunk("RIFF", body, claimedSize);
}

struct PcmFormat {
    uint16_t channels = 1;
    uint32_t rate = 11025;
    uint16_t bits = 8;
    uint16_t tag = 1;
};

inline Bytes FormatRecord(const PcmFormat& format) {
    Bytes bytes;
    const uint16_t align = uint16_t(format.channels * format.bits / 8);
    Append16(bytes, format.tag);
    Append16(bytes, format.channels);
    Append32(bytes, format.rate);
    Append32(bytes, format.rate * align);
    Append16(bytes, align);
    Append16(bytes, format.bits);
    return bytes;
}

// A WAVE_FORMAT_EXTENSIBLE record: format's record with the tag 0xFFFE, then the extension size,
// the valid bits, a channel mask and the KSDATAFORMAT_SUBTYPE GUID of subformatTag (1 PCM, 3 float).
inline Bytes ExtensibleFormatRecord(PcmFormat format, uint16_t subformatTag, uint16_t validBits,
                                    uint16_t extensionSize = 22) {
    format.tag = 0xFFFE;
    Bytes bytes = FormatRecord(format);
    Append16(bytes, extensionSize);
    Append16(bytes, validBits);
    Append32(bytes, format.channels == 2 ? 0x3 : 0x4);  // front left and right, or front centre
    Append16(bytes, subformatTag);
    for (const uint8_t byte : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        bytes.push_back(byte);
    return bytes;
}

// Signed samples, each in width bytes, low byte first.
inline Bytes SignedSamples(std::initializer_list<int64_t> values, int width) {
    Bytes bytes;
    for (const int64_t value : values)
        for (int i = 0; i < width; ++i) bytes.push_back(uint8_t(uint64_t(value) >> (8 * i)));
    return bytes;
}

// 32-bit IEEE float samples, low byte first.
inline Bytes FloatSamples(const std::vector<float>& values) {
    Bytes bytes;
    for (const float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Append32(bytes, bits);
    }
    return bytes;
}
inline Bytes FloatSamples(std::initializer_list<float> values) { return FloatSamples(std::vector<float>(values)); }

inline Bytes WavImage(const PcmFormat& format, const Bytes& samples) {
    return Riff("WAVE", {Chunk("fmt ", FormatRecord(format)), Chunk("data", samples)});
}

// 8-bit sample bytes that are never silence (128) and whose runs repeat neither within a sound
// nor between seeds, so that every misplaced byte shows and a played copy is found byte for
// byte in a recorded stream.
inline Bytes Pattern(size_t length, uint32_t seed = 1) {
    Bytes bytes;
    bytes.reserve(length);
    uint32_t state = seed * 2654435761u + 1;
    while (bytes.size() < length) {
        state = state * 1664525u + 1013904223u;
        const auto sample = uint8_t(state >> 24);
        if (sample != 128) bytes.push_back(sample);
    }
    return bytes;
}

inline Bytes Constant(size_t length, uint8_t value) { return Bytes(length, value); }

}  // namespace testing_support
