// play-two: loads two WAV files and plays them at once on two channels of the mixer, then
// exits when both have played to their end.
//   play-two FIRST.wav SECOND.wav

#include <QCoreApplication>

#include <iostream>

#include <sonomerge/component.h>

namespace {

int playing = 0;

// The mixer posts MM_WOM_DONE to a play's notify window once that play has been heard.
platform::LRESULT onNotice(platform::HWND window, uint32_t message, platform::WPARAM w, platform::LPARAM l)
{
    if (message != platform::MM_WOM_DONE)
        return platform::DefWindowProc(window, message, w, l);
    if (--playing == 0)
        QCoreApplication::quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Block-done and finished-play messages arrive through this event loop.
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: play-two FIRST.wav SECOND.wav\n";
        return 2;
    }
    platform::RegisterClass({"play-two notices", &onNotice});
    platform::HWND notices = platform::CreateWindow("play-two notices");
    try {
        sonomerge::TSonomerge mixer;  // the session, tuned by SONOMERGE.INI
        mixer.SetActivated(true);     // takes the output device
        mixer.SetChannels(0b11);      // opens channels 0 and 1
        sonomerge::MixWave* first = mixer.OpenWave(argv[1]);
        sonomerge::MixWave* second = mixer.OpenWave(argv[2]);
        mixer.Play(0, first, notices, 0, 0);
        mixer.Play(1, second, notices, 0, 0);
        playing = 2;
        QCoreApplication::exec();
        mixer.FreeWave(first);
        mixer.FreeWave(second);
    } catch (const sonomerge::ESonomergeError& failure) {
        std::cerr << "play-two: " << failure.what() << '\n';
        platform::DestroyWindow(notices);
        return 1;
    }
    platform::DestroyWindow(notices);
    std::cout << "played " << argv[1] << " and " << argv[2] << '\n';
    return 0;
}
