// game-loop: the sound of a small game, frame by frame. A looping hum follows the ship: louder
// as it speeds up, panned to where it is; each shot is panned there too, and a pause stops the
// hum. With --test the same frames are rendered offline, without a device, and checked, as a
// game's own unit test would: the ship flies from the left edge to the right one.
//   game-loop [--test] HUM.wav SHOT.wav

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <sonomerge/mixer.h>

namespace {

constexpr int FramesPerSecond = 60;
constexpr int FlightFrames = 3 * FramesPerSecond;
constexpr int FramesBetweenShots = 30;

// The game's sounds, driven by its frames.
class ShipSounds {
public:
    ShipSounds(sonomerge::Mixer& mixer, const char* hum, const char* shot)
        : mixer_(mixer), hum_(mixer.load(hum)), shot_(mixer.load(shot)) {}

    void takeOff() { engine_ = mixer_.play(0, hum_, {.loops = sonomerge::PlayOptions::endless, .volume = 0.2f}); }

    // One frame: the ship at x (-1 the left edge .. 1 the right one) at speed (0 .. 1).
    void frame(float x, float speed, bool fires) {
        engine_.setVolume(0.2f + 0.8f * speed);  // heard from the next frame mixed
        engine_.setPan(x);
        if (fires) {
            ++shotsFired_;
            mixer_.play(1, shot_, {.anyChannel = true, .pan = x}, [this](int) { ++shotsHeard_; });
        }
    }

    void pause() { engine_.stop(); }
    bool allShotsHeard() const { return shotsHeard_ == shotsFired_; }
    int shotsHeard() const { return shotsHeard_; }

private:
    sonomerge::Mixer& mixer_;
    sonomerge::Wave hum_;
    sonomerge::Wave shot_;
    sonomerge::Play engine_;
    int shotsFired_ = 0;
    int shotsHeard_ = 0;
};

// Where the ship is in a frame of its flight, from the left edge to the right one.
float PlaceIn(int frame) { return -1.0f + 2.0f * float(frame) / float(FlightFrames - 1); }

void Fly(ShipSounds& sounds, const auto& betweenFrames) {
    sounds.takeOff();
    for (int frame = 0; frame < FlightFrames; ++frame) {
        sounds.frame(PlaceIn(frame), 0.5f, frame % FramesBetweenShots == 0);
        betweenFrames();
    }
    sounds.pause();
}

// The live game: frames at their pace; completions come in pump() and wait().
int Play(const char* hum, const char* shot) {
    sonomerge::Mixer mixer({.stereo = true, .rate = 44100, .bits = 16});
    ShipSounds sounds(mixer, hum, shot);
    Fly(sounds, [&] {
        mixer.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / FramesPerSecond));
    });
    mixer.wait();  // the last shots to their end
    std::cout << sounds.shotsHeard() << " shots heard\n";
    return 0;
}

// Loudness of the left and right samples of signed 16-bit stereo frames.
struct Sides {
    double left = 0, right = 0;
};
Sides LoudnessOf(const std::byte* frames, std::size_t count) {
    Sides sides;
    for (std::size_t i = 0; i < count; ++i) {
        int16_t sample[2];
        std::memcpy(sample, frames + 4 * i, sizeof sample);
        sides.left += double(sample[0]) * sample[0];
        sides.right += double(sample[1]) * sample[1];
    }
    return sides;
}

// The same flight rendered offline, a frame's worth of output after each game frame: the
// bytes do not depend on the machine's pace, so the test gives the same result every time.
int Test(const char* hum, const char* shot) {
    sonomerge::Mixer mixer({.stereo = true, .rate = 44100, .bits = 16, .offline = true});
    const std::size_t framesPerGameFrame = mixer.settings().samplesPerSec / FramesPerSecond;
    ShipSounds sounds(mixer, hum, shot);
    std::vector<std::byte> heard;
    const auto render = [&] {
        const std::vector<std::byte> piece = mixer.render(framesPerGameFrame);
        heard.insert(heard.end(), piece.begin(), piece.end());
    };
    Fly(sounds, render);
    while (!sounds.allShotsHeard()) render();  // completions are called in render()
    const std::size_t third = FlightFrames / 3 * framesPerGameFrame;
    const Sides start = LoudnessOf(heard.data(), third);
    const Sides end = LoudnessOf(heard.data() + 4 * 2 * third, third);
    if (!(start.left > 2 * start.right && end.right > 2 * end.left)) {
        std::cerr << "the ship was not heard flying from left to right\n";
        return 1;
    }
    std::cout << sounds.shotsHeard() << " shots heard, from left to right\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool test = argc > 1 && std::string(argv[1]) == "--test";
    if (argc != (test ? 4 : 3)) {
        std::cerr << "usage: game-loop [--test] HUM.wav SHOT.wav\n";
        return 2;
    }
    try {
        return test ? Test(argv[2], argv[3]) : Play(argv[1], argv[2]);
    } catch (const sonomerge::Error& failure) {
        std::cerr << failure.what() << '\n';  // the mixer's own words; failure.code() says the kind
        return 1;
    }
}
