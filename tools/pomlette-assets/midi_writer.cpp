/*
 * Turns a tune into the bytes of a MIDI file. encodeMidi writes the header chunk, then a track for
 * tempo and metre, then one for each part. partTrack and tempoTrack list events at absolute ticks,
 * and trackChunk sorts them and writes the gaps between them. All tracks are given the same end
 * tick.
 */
#include "midi_writer.h"

#include <algorithm>
#include <cstdint>

namespace {

void putBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Seven bits per byte, high group first, with the top bit set on all but the last byte. The groups
// come out low first, hence the reversal: 200 gives 48 then 81 in hex, written as 81 48.
void putVariableLength(std::string& out, std::uint32_t value) {
    std::string reversed(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) reversed += static_cast<char>(0x80 | (value & 0x7F));
    out.append(reversed.rbegin(), reversed.rend());
}

struct Event {
    int tick;
    int order;  // note-offs before note-ons on the same tick
    std::string bytes;
};

std::string chunk(const char* type, const std::string& body) {
    std::string out = type;
    putBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
    return out + body;
}

std::string trackChunk(std::vector<Event> events, int endTick) {
    // At equal ticks a note-off must come first: when a key ends at 480 and starts again at 480,
    // the reverse order would cut the new note off. Stability keeps the set-up messages as listed.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string body;
    int last = 0;
    for (const Event& event : events) {
        putVariableLength(body, static_cast<std::uint32_t>(event.tick - last));
        body += event.bytes;
        last = event.tick;
    }
    putVariableLength(body, static_cast<std::uint32_t>(std::max(0, endTick - last)));
    // The length is given because the bytes hold a zero, where a plain C string would end.
    body += std::string("\xFF\x2F\x00", 3);
    return chunk("MTrk", body);
}

std::string meta(int type, const std::string& data) {
    std::string out{'\xFF', static_cast<char>(type)};
    putVariableLength(out, static_cast<std::uint32_t>(data.size()));
    return out + data;
}

std::string channelMessage(int status, int channel, int first, int second) {
    return {static_cast<char>(status | channel), static_cast<char>(first), static_cast<char>(second)};
}

std::string tempoTrack(const Tune& tune, int endTick) {
    std::string tempo;
    // Microseconds per quarter note: a tempo of 120 gives 500000, or 07 A1 20 in hex.
    putBigEndian(tempo, static_cast<std::uint32_t>(60'000'000 / tune.tempo), 3);
    // The metre's lower number is stored as a power of two, so 8 becomes 3.
    int unitPower = 0;
    while ((1 << unitPower) < tune.beatUnit) ++unitPower;
    const std::string signature{static_cast<char>(tune.beatsPerBar), static_cast<char>(unitPower), 24, 8};
    return trackChunk({{0, 0, meta(0x51, tempo)}, {0, 0, meta(0x58, signature)}}, endTick);
}

std::string partTrack(const TuneTrack& track, int endTick) {
    std::vector<Event> events{
        {0, 0, meta(0x03, track.name)},
        {0, 0, {static_cast<char>(0xC0 | track.channel), static_cast<char>(track.program)}},
        {0, 0, channelMessage(0xB0, track.channel, 7, track.volume)},
        {0, 0, channelMessage(0xB0, track.channel, 10, track.pan)},
    };
    for (const Note& note : track.notes) {
        events.push_back({note.start, 2, channelMessage(0x90, track.channel, note.key, note.velocity)});
        events.push_back({note.start + note.length, 1, channelMessage(0x80, track.channel, note.key, 0)});
    }
    return trackChunk(std::move(events), endTick);
}

}  // namespace

std::string encodeMidi(const Tune& tune) {
    // A short rest after the last note lets the final chord ring out.
    const int endTick = tune.endTick() + tune.division;
    std::string header;
    putBigEndian(header, 1, 2);
    // One more than the parts, for the tempo track.
    putBigEndian(header, static_cast<std::uint32_t>(tune.tracks.size() + 1), 2);
    putBigEndian(header, static_cast<std::uint32_t>(tune.division), 2);
    std::string out = chunk("MThd", header);
    out += tempoTrack(tune, endTick);
    for (const TuneTrack& track : tune.tracks) out += partTrack(track, endTick);
    return out;
}
