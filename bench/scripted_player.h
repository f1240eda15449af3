#pragma once
// The calls of the real-time rows, made on each engine in the same order and at the same pace by
// a small program of its own (a Mixer, SDL_mixer and a plain SDL2 callback). Each call's time
// is printed as it is made, "EVENT NANOSECONDS" a line on standard output, on CLOCK_MONOTONIC:
// the clock the recorder times the sink's monitor by.
//   PROGRAM changes|stall|dropouts
// changes: a loop started, lowered to a quarter and stopped, ten times ("play", "volume",
// "stop"); stall: a loop that the owning thread leaves alone for 300 ms, three times ("stall",
// "resume", "stop"); dropouts: a short cue played 60 times ("cue").

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace scripted {

// What every engine plays: a constant level, so that each change is a change of level alone, in
// the format every device is opened in: 16-bit stereo at 44,100 Hz, 1,024 frames a buffer.
inline constexpr int Rate = 44100;
inline constexpr int DeviceFrames = 1024;
inline constexpr int16_t Level = 16384;
inline constexpr float LoweredVolume = 0.25f;
inline constexpr std::chrono::milliseconds CueTime{200};
inline constexpr std::chrono::milliseconds StallTime{300};

// Interleaved stereo samples at the level.
std::vector<int16_t> LevelSamples(int frames);

class ScriptedPlayer {
public:
    virtual ~ScriptedPlayer() = default;
    // The level, looping, at full volume.
    virtual void playLoop() = 0;
    virtual void lowerVolume() = 0;
    virtual void stop() = 0;
    // The level once, CueTime long.
    virtual void playCue() = 0;
    virtual bool cueSounding() = 0;
    // The owning thread between its frames: at rest, handing the engine what it asks for (a
    // Mixer's pump).
    virtual void idle(std::chrono::milliseconds time) = 0;
};

// Runs the scenario that argv names on the player that make returns; the program's exit code.
int RunScript(int argc, char** argv, const std::function<std::unique_ptr<ScriptedPlayer>()>& make);

}  // namespace scripted
