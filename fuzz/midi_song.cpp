#include "midi_song.h"

#include <algorithm>
#include <array>

namespace fuzzing::midi {
namespace {

constexpr size_t HeaderBytes = 14;
constexpr size_t TracksMax = 16;

uint32_t BigEndian(std::string_view bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

void AppendBigEndian(std::string& out, uint32_t value, int count) {
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) out += char(value >> shift & 0xFF);
}

// A variable-length quantity: seven bits a byte, the high bit set on all but the last.
void AppendQuantity(std::string& out, uint32_t value) {
    char bytes[5];
    int count = 0;
    do {
        bytes[count++] = char(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 5);
    while (count-- > 1) out += char(bytes[count] | 0x80);
    out += bytes[0];
}

std::optional<uint32_t> ReadQuantity(std::string_view bytes, size_t& at) {
    uint32_t value = 0;
    for (int i = 0; i < 4 && at < bytes.size(); ++i) {
        const uint8_t byte = uint8_t(bytes[at++]);
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

// The data bytes that follow a channel status.
size_t DataBytesOf(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

// The length of the event at `at` (its status byte, if any, included), or none when it does not read.
std::optional<size_t> EventLength(std::string_view bytes, size_t at, uint8_t& runningStatus) {
    if (at >= bytes.size()) return std::nullopt;
    const uint8_t first = uint8_t(bytes[at]);
    size_t end = at;
    if (first < 0x80) {
        if (runningStatus == 0) return std::nullopt;
        end += DataBytesOf(runningStatus);
    } else if (first < 0xF0) {
        runningStatus = first;
        end += 1 + DataBytesOf(first);
    } else if (first == 0xF0 || first == 0xF7 || first == 0xFF) {
        size_t cursor = at + (first == 0xFF ? 2 : 1);
        const std::optional<uint32_t> length = ReadQuantity(bytes, cursor);
        if (!length || cursor > bytes.size()) return std::nullopt;
        end = cursor + *length;
    } else {
        return std::nullopt;
    }
    if (end > bytes.size()) return std::nullopt;
    return end - at;
}

Chunk ParseTrack(std::string_view body) {
    Chunk track;
    uint8_t runningStatus = 0;
    size_t at = 0;
    while (at < body.size()) {
        size_t cursor = at;
        const std::optional<uint32_t> delta = ReadQuantity(body, cursor);
        const std::optional<size_t> length = delta ? EventLength(body, cursor, runningStatus) : std::nullopt;
        if (!length) break;
        track.events.push_back({*delta, std::string(body.substr(cursor, *length))});
        at = cursor + *length;
    }
    track.tail = std::string(body.substr(at));
    return track;
}

template <typename T>
const T& Pick(Random& random, const std::vector<T>& choices) {
    return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
}

uint32_t Below(Random& random, uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random); }

char DataByte(Random& random) {
    // Now and then a byte with its high bit set where a data byte belongs.
    return char(Below(random, 16) == 0 ? 0x80 | Below(random, 128) : Below(random, 128));
}

std::string Meta(uint8_t type, const std::string& data) {
    std::string event{char(0xFF), char(type)};
    AppendQuantity(event, uint32_t(data.size()));
    return event + data;
}

std::string Tempo(uint32_t microsecondsPerQuarter) {
    std::string data;
    AppendBigEndian(data, microsecondsPerQuarter, 3);
    return Meta(0x51, data);
}

std::string Channel(uint8_t kind, int channel, char first, char second) {
    std::string event{char(kind | channel)};
    event += first;
    if (DataBytesOf(kind) == 2) event += second;
    return event;
}

std::string RandomBytes(Random& random, size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i) bytes += char(Below(random, 256));
    return bytes;
}

std::string NewMeta(Random& random) {
    static const std::vector<uint8_t> types{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x20,
                                            0x21, 0x2F, 0x51, 0x54, 0x58, 0x59, 0x7F, 0x60, 0x09};
    const uint8_t type = Pick(random, types);
    if (type == 0x51) {
        static const std::vector<uint32_t> tempi{0, 1, 500000, 250000, 0xFFFFFF, 60000000 / 240};
        return Tempo(Below(random, 4) == 0 ? Below(random, 1 << 24) : Pick(random, tempi));
    }
    static const std::array<size_t, 0x80> usual = [] {
        std::array<size_t, 0x80> lengths{};
        lengths.fill(8);
        lengths[0x00] = 2, lengths[0x20] = 1, lengths[0x21] = 1, lengths[0x2F] = 0, lengths[0x54] = 5;
        lengths[0x58] = 4, lengths[0x59] = 2;
        return lengths;
    }();
    const size_t length = Below(random, 4) == 0 ? Below(random, 40) : usual[type & 0x7F];
    // Now and then a length that runs on over the events after it, or past the track's end.
    const uint32_t declared = uint32_t(length) + (Below(random, 8) == 0 ? 1 + Below(random, 300) : 0);
    std::string event{char(0xFF), char(type)};
    AppendQuantity(event, declared);
    return event + RandomBytes(random, length);
}

std::string NewSysex(Random& random) {
    const size_t length = Below(random, 4) == 0 ? Below(random, 200) : Below(random, 12);
    std::string data = RandomBytes(random, length);
    for (char& byte : data) byte = char(byte & 0x7F);
    const bool escape = Below(random, 4) == 0;
    if (!escape && Below(random, 4) != 0) data += char(0xF7);
    std::string event{char(escape ? 0xF7 : 0xF0)};
    AppendQuantity(event, uint32_t(data.size()));
    return event + data;
}

std::string NewEvent(Random& random) {
    const int channel = int(Below(random, 16));
    static const std::vector<char> controllers{0, 1, 6, 7, 10, 11, 32, 38, 64, 91, 93, 98, 99, 100, 101, 120, 121, 123};
    switch (Below(random, 12)) {
        case 0:
        case 1:
            return Channel(0x90, channel, DataByte(random), DataByte(random));
        case 2:
            return Channel(0x80, channel, DataByte(random), DataByte(random));
        case 3:
            return Channel(0xB0, channel, Below(random, 2) ? Pick(random, controllers) : DataByte(random),
                           DataByte(random));
        case 4:
            return Channel(0xC0, channel, DataByte(random), 0);
        case 5:
            return Channel(0xE0, channel, DataByte(random), DataByte(random));
        case 6:
            return Channel(Below(random, 2) ? 0xA0 : 0xD0, channel, DataByte(random), DataByte(random));
        case 7:
            return std::string{DataByte(random), DataByte(random)};  // under running status
        case 8:
        case 9:
            return NewMeta(random);
        case 10:
            return NewSysex(random);
        default:
            return std::string{char(0xF1 + Below(random, 14))};  // a status no file may hold
    }
}

uint32_t NewDelta(Random& random) {
    switch (Below(random, 8)) {
        case 0:
            return Below(random, 1u << 14);
        case 1:
            return Below(random, 1u << 28);
        default:
            return Below(random, 8);  // most within the few blocks the fuzzer renders
    }
}

std::vector<Chunk*> Tracks(Song& song) {
    std::vector<Chunk*> tracks;
    for (Chunk& chunk : song.chunks)
        if (chunk.id == "MTrk") tracks.push_back(&chunk);
    return tracks;
}

std::string WriteTrackBody(const Chunk& chunk) {
    std::string body;
    for (const Event& event : chunk.events) {
        AppendQuantity(body, event.delta);
        body += event.bytes;
    }
    return body + chunk.tail;
}

void MutateOnce(Song& song, Random& random, const ByteMutation& mutateBytes) {
    std::vector<Chunk*> tracks = Tracks(song);
    Chunk& track = *tracks[Below(random, uint32_t(tracks.size()))];
    std::vector<Event>& events = track.events;
    const auto anyEvent = [&]() -> Event& { return events[Below(random, uint32_t(events.size()))]; };
    switch (Below(random, 12)) {
        case 0:
        case 1:
            events.insert(events.begin() + Below(random, uint32_t(events.size() + 1)),
                          {NewDelta(random), NewEvent(random)});
            return;
        case 2:
            if (!events.empty()) events.erase(events.begin() + Below(random, uint32_t(events.size())));
            return;
        case 3:
            if (!events.empty()) anyEvent().delta = NewDelta(random);
            return;
        case 4:
            if (!events.empty()) {
                std::string& bytes = anyEvent().bytes;
                if (!bytes.empty()) bytes[Below(random, uint32_t(bytes.size()))] = char(Below(random, 256));
            }
            return;
        case 5:
            if (!events.empty()) {
                std::string& bytes = anyEvent().bytes;
                mutateBytes(bytes, bytes.size() + 16);
            }
            return;
        case 6: {
            // The track's bytes as libFuzzer changes them, read again as far as they go.
            std::string body = WriteTrackBody(track);
            mutateBytes(body, body.size() + 32);
            track = ParseTrack(body);
            return;
        }
        case 7: {
            static const std::vector<uint16_t> divisions{1, 24, 96, 480, 0x7FFF, 0xE728, 0xE250, 0x8000};
            song.format = uint16_t(Below(random, 3));
            song.division = Below(random, 2) ? Pick(random, divisions) : uint16_t(1 + Below(random, 0xFFFF));
            song.declaredTracks = uint16_t(Below(random, uint32_t(tracks.size() + 1)));
            return;
        }
        case 8:
            if (song.chunks.size() < TracksMax) {
                Chunk added = Below(random, 2) ? track : Chunk{};
                if (Below(random, 4) == 0) {
                    added = Chunk{"XFIH", {}, RandomBytes(random, Below(random, 32))};  // not a track
                }
                song.chunks.insert(song.chunks.begin() + Below(random, uint32_t(song.chunks.size() + 1)), added);
            }
            return;
        case 9:
            if (song.chunks.size() > 1) {
                song.chunks.erase(song.chunks.begin() + Below(random, uint32_t(song.chunks.size())));
                if (Tracks(song).empty()) song.chunks.push_back({});
            }
            return;
        case 10:
            if (events.size() > 1) std::swap(anyEvent(), anyEvent());
            return;
        default:
            // Running status: a channel event loses its status byte, or gets one back.
            if (!events.empty()) {
                Event& event = anyEvent();
                const uint8_t first = event.bytes.empty() ? 0 : uint8_t(event.bytes[0]);
                if (first >= 0x80 && first < 0xF0)
                    event.bytes.erase(0, 1);
                else if (first < 0x80)
                    event.bytes.insert(event.bytes.begin(), char(0x80 | Below(random, 0x70)));
            }
            return;
    }
}

Song SongOf(uint16_t format, uint16_t division, std::vector<std::vector<Event>> tracks) {
    Song song;
    song.format = format;
    song.division = division;
    for (std::vector<Event>& events : tracks) {
        events.push_back({0, Meta(0x2F, "")});
        song.chunks.push_back({"MTrk", std::move(events), ""});
    }
    return song;
}

}  // namespace

std::optional<Song> Parse(std::string_view bytes) {
    if (bytes.size() < HeaderBytes || bytes.substr(0, 4) != "MThd" || BigEndian(bytes, 4, 4) != 6) return std::nullopt;
    Song song;
    song.format = uint16_t(BigEndian(bytes, 8, 2));
    song.declaredTracks = uint16_t(BigEndian(bytes, 10, 2));
    song.division = uint16_t(BigEndian(bytes, 12, 2));
    for (size_t at = HeaderBytes; at + 8 <= bytes.size() && song.chunks.size() < TracksMax;) {
        const std::string id(bytes.substr(at, 4));
        const size_t length = std::min<size_t>(BigEndian(bytes, at + 4, 4), bytes.size() - at - 8);
        const std::string_view body = bytes.substr(at + 8, length);
        song.chunks.push_back(id == "MTrk" ? ParseTrack(body) : Chunk{id, {}, std::string(body)});
        at += 8 + length;
    }
    if (Tracks(song).empty()) song.chunks.push_back({});
    return song;
}

std::string Write(const Song& song) {
    size_t trackCount = 0;
    for (const Chunk& chunk : song.chunks) trackCount += chunk.id == "MTrk";
    const size_t declared =
        song.declaredTracks >= 1 && song.declaredTracks <= trackCount ? song.declaredTracks : trackCount;
    std::string out = "MThd";
    AppendBigEndian(out, 6, 4);
    AppendBigEndian(out, song.format, 2);
    AppendBigEndian(out, uint32_t(std::max<size_t>(declared, 1)), 2);
    AppendBigEndian(out, song.division == 0 ? 96 : song.division, 2);
    for (const Chunk& chunk : song.chunks) {
        const std::string body = chunk.id == "MTrk" ? WriteTrackBody(chunk) : chunk.tail;
        out += chunk.id.substr(0, 4);
        AppendBigEndian(out, uint32_t(body.size()), 4);
        out += body;
    }
    if (trackCount == 0) out += std::string("MTrk\0\0\0\0", 8);
    return out;
}

void Mutate(Song& song, Random& random, const ByteMutation& mutateBytes) {
    if (Tracks(song).empty()) song.chunks.push_back({});
    for (uint32_t changes = 1 + Below(random, 3); changes > 0; --changes) MutateOnce(song, random, mutateBytes);
}

bool Shrink(Song& song) {
    Chunk* longest = nullptr;
    for (Chunk& chunk : song.chunks)
        if (!longest || chunk.events.size() + chunk.tail.size() > longest->events.size() + longest->tail.size())
            longest = &chunk;
    if (!longest) return false;
    if (!longest->tail.empty()) {
        longest->tail.resize(longest->tail.size() / 2);
        return true;
    }
    if (longest->events.empty()) return false;
    longest->events.pop_back();
    return true;
}

std::vector<Song> Examples() {
    const auto note = [](uint32_t delta, int channel, int key, int velocity) {
        return Event{delta, Channel(0x90, channel, char(key), char(velocity))};
    };
    return {
        // One track: a tempo, a program, notes ended by velocity 0 under running status.
        SongOf(0, 96,
               {{{0, Tempo(500000)},
                 {0, Channel(0xC0, 0, 19, 0)},
                 note(0, 0, 60, 100),
                 {4, std::string{60, 0}},
                 note(0, 0, 64, 90),
                 {4, std::string{64, 0}}}}),
        // A tempo track and two instruments, with controllers, a pitch bend and note-offs.
        SongOf(1, 480,
               {{{0, Meta(0x03, "tempo map")},
                 {0, Tempo(250000)},
                 {0, Meta(0x58, std::string{4, 2, 24, 8})},
                 {8, Tempo(750000)}},
                {{0, Channel(0xB0, 1, 7, 100)},
                 {0, Channel(0xB0, 1, 10, 20)},
                 note(1, 1, 48, 80),
                 {2, Channel(0xE0, 1, 0, 0x50)},
                 {3, Channel(0x80, 1, 48, 0)}},
                {{0, Channel(0xC0, 9, 0, 0)}, note(0, 9, 36, 127), note(1, 9, 42, 60), {2, Channel(0xD0, 9, 40, 0)}}}),
        // A reset by system exclusive, an escaped sysex, texts and a key signature.
        SongOf(0, 24,
               {{{0, std::string{char(0xF0), 5, 0x7E, 0x7F, 0x09, 0x01, char(0xF7)}},
                 {0, std::string{char(0xF7), 2, char(0xF3), 1}},
                 {0, Meta(0x01, "text")},
                 {0, Meta(0x59, std::string{char(0xFD), 1})},
                 note(1, 2, 72, 64),
                 {1, Channel(0xA0, 2, 72, 30)},
                 {2, Channel(0x80, 2, 72, 64)}}}),
        // SMPTE time, 25 frames of 40 ticks, with an RPN for the pitch bend range.
        SongOf(1, 0xE728,
               {{{0, Channel(0xB0, 3, 101, 0)},
                 {0, Channel(0xB0, 3, 100, 0)},
                 {0, Channel(0xB0, 3, 6, 12)},
                 note(0, 3, 55, 70),
                 {10, Channel(0xE0, 3, 0x7F, 0x7F)},
                 {10, Channel(0x80, 3, 55, 0)}},
                {{0, Meta(0x21, std::string{1})}, note(5, 4, 67, 50), {5, Channel(0x80, 4, 67, 0)}}}),
        // Independent patterns, format 2.
        SongOf(2, 96,
               {{note(0, 5, 50, 90), {3, Channel(0x80, 5, 50, 0)}}, {note(0, 6, 52, 90), {3, std::string{52, 0}}}}),
    };
}

}  // namespace fuzzing::midi
