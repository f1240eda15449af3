#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct Note {
    int start = 0;   // ticks
    int length = 0;  // ticks
    int key = 60;    // MIDI key, 60 = c4
    int velocity = 80;
};

struct TuneTrack {
    std::string name;
    int channel = 0;  // 0..15 in the file; the source counts 1..16 as players do
    int program = 0;  // 0..127 in the file; the source counts 1..128 as General MIDI lists them
    int volume = 100;
    int pan = 64;
    std::vector<Note> notes;
};

struct Tune {
    int division = 480;  // ticks per quarter note
    int tempo = 120;     // quarter notes per minute
    int beatsPerBar = 4;
    int beatUnit = 4;
    std::vector<TuneTrack> tracks;

    int endTick() const;
};

// Reads a note text: "tempo", "time", then per track "track NAME", its settings
// and "notes" followed by note words such as c4/4, f#5/8., c4+e4+g4/2, r/4, v90, | and ( ... )x2.
Tune loadTune(const std::filesystem::path& path);
