/*
 * Walks the bytes of a MIDI file and boils them down to counts, programs and a playing time.
 * parseMidi checks the header, then goes through the track chunks in file order with a Reader
 * bounded to each one, collecting the tempo changes of all tracks in one map. The length is worked
 * out only after the last track, because secondsAt needs the whole map and the latest tick. Reader
 * throws std::out_of_range when a read passes its bound, and parseMidi turns that into an empty
 * result.
 */
#include "midi_file.h"

#include <map>
#include <stdexcept>

namespace {

// A cursor that runs from at_ up to, but not including, end_. It holds a reference, so the string
// must outlive it. All reading goes through byte(), which checks against end_ alone, so end_ must
// not lie beyond the string.
class Reader {
public:
    Reader(const std::string& bytes, std::size_t at, std::size_t end) : bytes_(bytes), at_(at), end_(end) {}

    bool done() const { return at_ >= end_; }
    unsigned byte() {
        if (at_ >= end_) throw std::out_of_range("event runs past its track");
        return static_cast<unsigned char>(bytes_[at_++]);
    }
    // Most significant byte first: 01 E0 gives 480. More than four bytes would push the first ones
    // out of the result.
    unsigned bigEndian(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | byte();
        return value;
    }
    // Each byte adds seven bits, and a set high bit says another follows: 81 48 gives 1 * 128 + 72
    // = 200. A fourth byte that still announces another is rejected.
    unsigned variableLength() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned b = byte();
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        throw std::out_of_range("variable-length number too long");
    }
    // Steps byte by byte, so a length that reaches past the end throws instead of moving the
    // cursor out of bounds.
    void skip(unsigned count) {
        for (unsigned i = 0; i < count; ++i) byte();
    }

private:
    const std::string& bytes_;
    std::size_t at_;
    std::size_t end_;
};

// Tempo changes by tick, in microseconds per quarter note.
using TempoMap = std::map<long, unsigned>;

// Adds up stretches of constant tempo, starting at MIDI's default of 500000. With division 480 and
// a change to 250000 at tick 480, tick 960 lies at 0.5 + 0.25 = 0.75 seconds.
double secondsAt(const TempoMap& tempos, long tick, int division) {
    double seconds = 0;
    long lastTick = 0;
    unsigned tempo = 500000;
    for (const auto& [at, value] : tempos) {
        // The map is sorted by tick, so no later entry can affect the time either.
        if (at >= tick) break;
        seconds += static_cast<double>(at - lastTick) * tempo / division / 1e6;
        lastTick = at;
        tempo = value;
    }
    return seconds + static_cast<double>(tick - lastTick) * tempo / division / 1e6;
}

}  // namespace

std::optional<MidiSummary> parseMidi(const std::string& bytes) {
    try {
        Reader header(bytes, 0, bytes.size());
        if (bytes.compare(0, 4, "MThd") != 0) return std::nullopt;
        header.skip(4);
        if (header.bigEndian(4) != 6) return std::nullopt;
        MidiSummary summary;
        summary.format = static_cast<int>(header.bigEndian(2));
        summary.declaredTracks = static_cast<int>(header.bigEndian(2));
        const int division = static_cast<int>(header.bigEndian(2));
        if (division <= 0 || division >= 0x8000)
            return std::nullopt;  // ticks per quarter note; SMPTE timing is not used here

        // Kept outside the track loop, because a tempo set in one track governs the others too.
        TempoMap tempos;
        long lastTick = 0;
        // Keyed by channel and note number; the value is how many note-ons still wait for their
        // note-off.
        std::map<std::pair<unsigned, unsigned>, int> sounding;
        // The header takes 14 bytes: four of name, four of length and the six of content checked
        // above.
        for (std::size_t at = 14; at < bytes.size();) {
            if (at + 8 > bytes.size() || bytes.compare(at, 4, "MTrk") != 0) return std::nullopt;
            Reader size(bytes, at + 4, at + 8);
            const std::size_t end = at + 8 + size.bigEndian(4);
            if (end > bytes.size()) return std::nullopt;
            Reader track(bytes, at + 8, end);
            // Delta times add up from the start of each track, so the count begins again at zero.
            long tick = 0;
            unsigned status = 0;
            bool ended = false;
            while (!track.done() && !ended) {
                tick += track.variableLength();
                // Either a new status byte or, when the high bit is clear, the first data byte of
                // an event that reuses the last status.
                unsigned first = track.byte();
                if (first & 0x80)
                    status = first;
                else if (!status)
                    return std::nullopt;  // running status with nothing to run on
                if (status == 0xFF) {
                    const unsigned type = track.byte();
                    const unsigned length = track.variableLength();
                    // A later tempo at the same tick replaces the earlier one. Other meta events
                    // are passed over by their length.
                    if (type == 0x51 && length == 3)
                        tempos[tick] = track.bigEndian(3);
                    else
                        track.skip(length);
                    ended = type == 0x2F;
                    // Meta and system exclusive events end running status, so the next event must
                    // bring its own status byte.
                    status = 0;
                    continue;
                }
                if (status == 0xF0 || status == 0xF7) {
                    track.skip(track.variableLength());
                    status = 0;
                    continue;
                }
                // Under running status the first data byte has already been read, and reading
                // again would swallow the next one.
                const unsigned data1 = (first & 0x80) ? track.byte() : first;
                const unsigned kind = status & 0xF0, channel = status & 0x0F;
                // Program change and channel pressure carry one data byte; the other channel
                // messages carry two.
                const unsigned data2 = (kind == 0xC0 || kind == 0xD0) ? 0 : track.byte();
                if (data1 > 127 || data2 > 127) return std::nullopt;
                // A note-on with velocity 0 is a note-off by MIDI convention, so it falls through
                // to the next branch.
                if (kind == 0x90 && data2 > 0) {
                    ++summary.noteOns;
                    ++sounding[{channel, data1}];
                } else if (kind == 0x80 || kind == 0x90) {
                    --sounding[{channel, data1}];
                } else if (kind == 0xC0) {
                    summary.programs.push_back(static_cast<int>(data1));
                }
            }
            if (!ended || !track.done()) return std::nullopt;  // every track closes with its end-of-track event
            lastTick = std::max(lastTick, tick);
            ++summary.tracks;
            at = end;
        }
        // A count below zero adds nothing, so a surplus note-off on one key cannot hide a hanging
        // note on another.
        for (const auto& [note, count] : sounding) summary.unmatchedNotes += count > 0 ? count : 0;
        summary.seconds = secondsAt(tempos, lastTick, division);
        return summary;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}
