#pragma once
// A Standard MIDI File as the MIDI fuzzer changes it: a header and chunks, each track a list
// of events (a delta time and the event's bytes, status byte and all, or data bytes alone under
// running status). Written out, the outline is always whole (the header's six bytes, at least
// one track, every chunk's length true), whatever the events hold: a meta or sysex length that
// lies, a running status with none before it, a tempo of 0. So every song reaches the parser
// and the sequencer behind the outline check.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing::midi {

struct Event {
    uint32_t delta = 0;
    std::string bytes;
};

struct Chunk {
    std::string id = "MTrk";
    std::vector<Event> events;
    std::string tail;  // bytes after the last event that reads as one; a chunk's whole body when not a track
};

struct Song {
    uint16_t format = 1;
    uint16_t division = 96;
    uint16_t declaredTracks = 0;  // 0, or more than the tracks: as many as there are
    std::vector<Chunk> chunks;
};

// Any bytes that start with a header of six bytes; the events are read as far as they go.
std::optional<Song> Parse(std::string_view bytes);
std::string Write(const Song& song);

using Random = std::mt19937;
// Changes the bytes in place, to at most the size given (libFuzzer's own mutation).
using ByteMutation = std::function<void(std::string& bytes, size_t sizeMax)>;

// One to three changes: events, running status, meta and sysex lengths, tempi, the header,
// tracks and chunks.
void Mutate(Song& song, Random& random, const ByteMutation& mutateBytes);
// Removes an event, for a song written longer than an input may be; false when none is left.
bool Shrink(Song& song);

// Songs of valid events, each showing other kinds: the seeds.
std::vector<Song> Examples();

}  // namespace fuzzing::midi
