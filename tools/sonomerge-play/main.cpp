// sonomerge-play: plays WAV files through the real audio device with the mixer component
// and exits when the last play's finished-play notice arrives.

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <vector>

#include "output_list.h"
#include "play_options.h"
#include "session_report.h"
#include "sonomerge/component.h"

using namespace sonomerge;
using namespace sonomerge::tools;

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr const char* NoticeClassName = "sonomerge-play notices";
// Beyond the sounds' own length: the blocks queued ahead and a slow start of the device.
constexpr int64_t GraceMilliseconds = 10'000;

int playsLeft = 0;

platform::LRESULT noticeProcedure(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                  platform::LPARAM lParam)
{
    if (message != platform::MM_WOM_DONE)
        return platform::DefWindowProc(window, message, wParam, lParam);
    if (--playsLeft == 0)
        QCoreApplication::quit();
    return 0;
}

class NoticeWindow {
public:
    NoticeWindow()
    {
        platform::RegisterClass({NoticeClassName, &noticeProcedure});
        handle = platform::CreateWindow(NoticeClassName);
    }
    ~NoticeWindow() { platform::DestroyWindow(handle); }
    NoticeWindow(const NoticeWindow&) = delete;
    NoticeWindow& operator=(const NoticeWindow&) = delete;

    platform::HWND handle;
};

// Plays every file; false when one of them could not be played to its end.
bool playAll(TSonomerge& mixer, const PlayOptions& options)
{
    const SessionSettings settings = SonomergeGetSettings(mixer.Session());
    const auto count = static_cast<int>(options.files.size());
    mixer.SetActivated(true);
    mixer.SetChannels(options.mix ? static_cast<uint8_t>((1u << count) - 1) : 1);

    NoticeWindow notices;
    std::vector<MixWave*> waves;
    bool allPlayed = true;
    int64_t playBytes = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& file = options.files[static_cast<size_t>(i)];
        try {
            MixWave* wave = mixer.OpenWave(file.c_str());
            waves.push_back(wave);
            mixer.Play(options.mix ? i : 0, wave, notices.handle, 0, 0);
            ++playsLeft;
            const int64_t length = wave->header.bufferLength;
            playBytes = options.mix ? std::max(playBytes, length) : playBytes + length;
        } catch (const ESonomergeError& failure) {
            std::cerr << file << ": " << failure.what() << '\n';
            allPlayed = false;
        }
    }
    if (playsLeft > 0) {
        // Should the device stop answering, the wait still ends.
        bool timedOut = false;
        QTimer::singleShot(playBytes * 1000 / (settings.samplesPerSec * settings.channels) + GraceMilliseconds, [&timedOut] {
            timedOut = true;
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        if (timedOut) {
            std::cerr << "sonomerge-play: the device stopped before the end of the sound\n";
            allPlayed = false;
        }
    }
    for (MixWave* wave : waves)
        mixer.FreeWave(wave);
    return allPlayed;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::string error;
    const auto options = ParsePlayOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "sonomerge-play: " << error << "\n\n" << PlayUsage;
        return ExitUsage;
    }
    if (options->help) {
        std::cout << PlayUsage;
        return 0;
    }
    if (options->list) {
        const std::string list = OutputList();
        if (list.empty()) {
            std::cerr << "sonomerge-play: no audio output\n";
            return ExitFailure;
        }
        std::cout << list;
        return 0;
    }
    try {
        TSonomerge mixer;
        const SessionSettings settings = SonomergeGetSettings(mixer.Session());
        std::cout << DeviceLine(settings) << '\n' << FormatLine(settings) << std::endl;
        return playAll(mixer, *options) ? 0 : ExitFailure;
    } catch (const ESonomergeError& failure) {
        std::cerr << "sonomerge-play: " << failure.what() << '\n';
        return ExitFailure;
    }
}
