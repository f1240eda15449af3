/*
 * Builds small WAV and MIDI files in memory as byte strings, and takes recorded sound back to
 * bytes or searches it for a pattern. The MIDI makers write each event as a delta time in ticks
 * followed by its message, then pass the track to SongOfOneTrack, which adds the end event and
 * both chunk headers.
 */
#include "tests/support/sound_files.h"

#include <algorithm>
#include <cstring>

#include "tests/support/wav_builder.h"

namespace testing_support {
namespace {

void PutBigEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Seven bits to a byte, collected lowest first and then turned round; the top bit marks bytes that
// have another after them. 192 gives 0x40, then 1 | 0x80 = 0x81, and is written as 81 40.
void PutVariableLength(std::string& out, uint32_t value) {
    std::string reversed(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) reversed.push_back(static_cast<char>(0x80 | (value & 0x7F)));
    out.append(reversed.rbegin(), reversed.rend());
}

constexpr uint32_t TicksPerBeat = 96;
// The songs hold no tempo event, so the format's default of 120 beats applies: 96 x 2 = 192 ticks
// a second.
constexpr double TicksPerSecond = TicksPerBeat * 2.0;  // 120 beats per minute

// Adding 0.5 rounds times from 0 up to the nearest tick: 0.01 s is 1.92 ticks and becomes 2.
uint32_t Ticks(double seconds) { return static_cast<uint32_t>(seconds * TicksPerSecond + 0.5); }

// A format 0 file of the track's events, which end with the delta time of its end.
std::string SongOfOneTrack(std::string track) {
    // The length is passed because the literal holds a zero byte, where a plain C string would
    // end.
    track += std::string("\xFF\x2F\x00", 3);  // end of track
    std::string out = "MThd";
    PutBigEndian(out, 6, 4);
    PutBigEndian(out, 0, 2);  // format 0
    PutBigEndian(out, 1, 2);  // one track
    PutBigEndian(out, TicksPerBeat, 2);
    out += "MTrk";
    // Taken after the end event was appended, as the chunk's length counts it too.
    PutBigEndian(out, static_cast<uint32_t>(track.size()), 4);
    return out + track;
}

}  // namespace

std::string WaveFileBytes(const std::vector<uint8_t>& samples) {
    const testing_support::Bytes image = testing_support::WavImage({}, samples);
    return std::string(image.begin(), image.end());
}

std::string MidiFileBytes(double noteSeconds, double tailSeconds) {
    std::string track;
    PutVariableLength(track, 0);
    track += std::string("\xC0\x00", 2);  // piano
    PutVariableLength(track, 0);
    track += std::string("\x90\x3C\x64", 3);  // middle C on
    PutVariableLength(track, Ticks(noteSeconds));
    track += std::string("\x80\x3C\x00", 3);  // and off
    PutVariableLength(track, Ticks(tailSeconds));
    return SongOfOneTrack(track);
}

std::string MidiNoteOnsBytes(const std::vector<double>& startSeconds) {
    std::string track;
    uint32_t at = 0;
    for (size_t i = 0; i < startSeconds.size(); ++i) {
        // Never earlier than the note before, or the unsigned delta would wrap round to a huge
        // one.
        const uint32_t tick = std::max(at, Ticks(startSeconds[i]));
        PutVariableLength(track, tick - at);
        // The remainder keeps keys within 60 to 123, below the 128 where a data byte would read as
        // a status; the 65th note starts again at 60.
        track += {'\x90', static_cast<char>(0x3C + i % 64), '\x64'};
        at = tick;
    }
    PutVariableLength(track, 0);
    return SongOfOneTrack(track);
}

std::vector<size_t> FindAll(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& pattern) {
    std::vector<size_t> starts;
    auto from = stream.begin();
    for (;;) {
        const auto found = std::search(from, stream.end(), pattern.begin(), pattern.end());
        if (found == stream.end()) return starts;
        starts.push_back(static_cast<size_t>(found - stream.begin()));
        // Goes on after the whole match, so AA AA AA holds AA AA once, at 0. The pattern needs at
        // least one byte for the search to move on.
        from = found + static_cast<std::ptrdiff_t>(pattern.size());
    }
}

std::optional<std::vector<uint8_t>> NarrowedFromS16(const std::vector<uint8_t>& recorded) {
    if (recorded.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(recorded.size() / 2);
    for (size_t i = 0; i < recorded.size(); i += 2) {
        int16_t sample = 0;
        std::memcpy(&sample, &recorded[i], sizeof sample);
        // Widening multiplied by 256, so any remainder means the sample was changed on its way.
        // Otherwise -32768 goes back to 0, 0 to 128 and 32512 to 255.
        if (sample % 256 != 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(sample / 256 + 128));
    }
    return bytes;
}

}  // namespace testing_support
