#pragma once
// Builds RIFF images byte by byte for tests, including damaged ones.

#include <cstdint>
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
inline void AppendId(Bytes& bytes, const std::string& id) { bytes.insert(bytes.end(), id.begin(), id.begin() + 4); }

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

}  // namespace testing_support
