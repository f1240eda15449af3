#pragma once

#include <filesystem>
#include <vector>

// A point of a piecewise envelope: at `time` seconds after the voice starts, `value`.
struct Breakpoint {
    double time = 0;
    double value = 0;
};

enum class Waveform { Sine, Triangle, Square, Saw, Noise };

// One sounding part of an effect.
struct Voice {
    Waveform wave = Waveform::Sine;
    double start = 0;               // seconds from the effect's start
    std::vector<Breakpoint> pitch;  // Hz, glided on a logarithmic scale; unused by noise
    std::vector<Breakpoint> level;  // 0..1, linear between points; the voice ends at the last point
    double vibratoRate = 0;         // Hz
    double vibratoDepth = 0;        // fraction of the pitch
    double lowpass = 0;             // Hz, 0 for none
    double highpass = 0;            // Hz, 0 for none
    double pan = 0;                 // -1 left .. 1 right
};

// A sound effect: its file format, its length and loudness, and its voices.
struct SoundRecipe {
    int rate = 22050;
    int bits = 16;
    int channels = 1;
    double length = 0.5;  // seconds
    double peak = 0.7;    // the loudest sample, as a fraction of full scale
    double fade = 0.005;  // seconds of fade at both ends
    std::vector<Voice> voices;
};

// Reads "key = value" lines; each "[voice]" line opens a new voice.
SoundRecipe loadSoundRecipe(const std::filesystem::path& path);
