// play-two: plays the second WAV file in a loop under the first, on the device, and stops the
// loop through its Play handle once the first has been heard to its end.
//   play-two FIRST.wav SECOND.wav

#include <iostream>

#include <sonomerge/mixer.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: play-two FIRST.wav SECOND.wav\n";
        return 2;
    }
    try {
        sonomerge::Mixer mixer;  // the session with the Mixer's own settings; it takes the device
        const sonomerge::Wave first = mixer.load(argv[1]);
        const sonomerge::Wave second = mixer.load(argv[2]);
        // Held back by wait, the loop is placed with the next play: the two start together.
        sonomerge::Play loop = mixer.play(1, second, {.wait = true, .loops = sonomerge::PlayOptions::endless});
        const sonomerge::Play once = mixer.play(0, first, {}, [&loop](int) { loop.stop(); });
        mixer.wait();  // handles the device's messages until the first has been heard
        if (once.active() || loop.active()) {
            std::cerr << "play-two: a play is still queued\n";
            return 1;
        }
    } catch (const sonomerge::Error& failure) {
        std::cerr << "play-two: " << failure.what() << '\n';
        return 1;
    }
    std::cout << "played " << argv[1] << " and " << argv[2] << '\n';
    return 0;
}
