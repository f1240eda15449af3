// play-two: plays two WAV files at once on two channels of the mixer and exits when both have
// been heard to their end.
//   play-two FIRST.wav SECOND.wav

#include <iostream>

#include <sonomerge/mixer.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: play-two FIRST.wav SECOND.wav\n";
        return 2;
    }
    try {
        sonomerge::Mixer mixer;  // the session, tuned by SONOMERGE.INI; it takes the device
        const sonomerge::Wave first = mixer.load(argv[1]);
        const sonomerge::Wave second = mixer.load(argv[2]);
        mixer.play(0, first);
        mixer.play(1, second);
        mixer.wait();  // handles the device's messages until both have been heard
    } catch (const sonomerge::Error& failure) {
        std::cerr << "play-two: " << failure.what() << '\n';
        return 1;
    }
    std::cout << "played " << argv[1] << " and " << argv[2] << '\n';
    return 0;
}
