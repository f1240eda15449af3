#pragma once

#include <optional>
#include <string>
#include <vector>

// What a standard MIDI file holds, as far as playing it needs.
struct MidiSummary {
    int format = 0;
    int declaredTracks = 0;
    int tracks = 0;
    double seconds = 0;  // to the last event, through the tempo changes
    int noteOns = 0;
    int unmatchedNotes = 0;     // note-ons never ended
    std::vector<int> programs;  // program changes, in file order
};

// Nothing when the bytes do not parse as MThd and MTrk chunks of well-formed events.
std::optional<MidiSummary> parseMidi(const std::string& bytes);
