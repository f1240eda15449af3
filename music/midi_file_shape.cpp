/*
 * Walks a MIDI file's chunks by their declared lengths, without reading the events inside, and
 * accepts it once the promised number of tracks is found within the bytes.
 */
#include "music/midi_file_shape.h"

#include <cstdint>

namespace toolkit {
namespace {

// The caller checks the bounds. Bytes go through unsigned char so that none sign-extends: 0x01
// 0xE0 gives 480.
uint32_t bigEndian(std::string_view bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

bool isWholeMidiFile(std::string_view bytes) {
    constexpr size_t HeaderSize = 14;
    if (bytes.size() < HeaderSize || bytes.substr(0, 4) != "MThd" || bigEndian(bytes, 4, 4) != 6) return false;
    const uint32_t format = bigEndian(bytes, 8, 2), tracks = bigEndian(bytes, 10, 2),
                   division = bigEndian(bytes, 12, 2);
    if (format > 2 || tracks == 0 || division == 0) return false;
    uint32_t tracksFound = 0;
    for (size_t at = HeaderSize; tracksFound < tracks;) {
        if (bytes.size() - at < 8) return false;
        // Summed in 64 bits, so a huge declared length cannot wrap round and pass the check below.
        const uint64_t end = uint64_t(at) + 8 + bigEndian(bytes, at + 4, 4);
        if (end > bytes.size()) return false;
        if (bytes.substr(at, 4) == "MTrk") ++tracksFound;
        at = size_t(end);
    }
    return true;
}

}  // namespace toolkit
