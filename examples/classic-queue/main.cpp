// classic-queue: the mixer's procedural entries, for readers who know them. Reads WAV files
// into memory, queues them one after another on channel 0, and prints each file's name when
// the device has played it to its end; a notice window receives those finished-play notices.
//   classic-queue FILE.wav...

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sonomerge/platform/memory_file.h>
#include <sonomerge/platform/message_window.h>
#include <sonomerge/sonomerge.h>

namespace {

std::map<const sonomerge::MixWave*, std::string> names;
size_t playing = 0;

// MM_WOM_DONE: wParam is the channel, lParam the MixWave that was played.
sonomerge::platform::LRESULT onNotice(sonomerge::platform::HWND window, uint32_t message,
                                      sonomerge::platform::WPARAM channel, sonomerge::platform::LPARAM wave) {
    if (message != sonomerge::platform::MM_WOM_DONE)
        return sonomerge::platform::DefWindowProc(window, message, channel, wave);
    std::cout << "played " << names[reinterpret_cast<const sonomerge::MixWave*>(wave)] << " on channel " << channel
              << '\n';
    --playing;
    return 0;
}

std::vector<uint8_t> readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: classic-queue FILE.wav...\n";
        return 2;
    }
    using namespace sonomerge;
    platform::RegisterClass({"classic-queue notices", &onNotice});
    platform::HWND notices = platform::CreateWindow("classic-queue notices");
    hMixSession session = nullptr;
    int status = 0;
    try {
        session = SonomergeInitDefault();  // mono, the rate SONOMERGE.INI gives
        SonomergeActivate(session, true);  // takes the device: from here on it streams blocks
        SonomergeOpenChannel(session, 0, ChannelSingle);
        for (int i = 1; i < argc; ++i) {
            const std::vector<uint8_t> image = readFile(argv[i]);
            platform::MMIOINFO memory;
            memory.fccIOProc = platform::FOURCC_MEM;
            memory.pchBuffer = image.data();
            memory.cchBuffer = static_cast<int32_t>(image.size());
            MixWave* wave = SonomergeOpenWave(session, &memory, nullptr, OpenFromMemory);  // converted at once
            names[wave] = argv[i];
            MixPlayParams params;
            params.session = session;
            params.channel = 0;
            params.wave = wave;
            params.notifyWindow = notices;
            params.flags = 0;  // behind what channel 0 still plays
            SonomergePlay(&params);
            ++playing;
        }
        // No event loop here: the device's block-done messages and the notices are handled
        // as they come, on this thread, the one that owns the session.
        while (playing > 0) {
            platform::WaitMessage(std::chrono::milliseconds(100));
            platform::DispatchPendingMessages();
        }
    } catch (const ESonomergeError& failure) {
        std::cerr << "classic-queue: " << failure.what() << '\n';
        status = 1;
    }
    if (session) {
        for (const auto& [wave, name] : names) SonomergeFreeWave(session, const_cast<MixWave*>(wave));
        SonomergeEndSession(session);
    }
    platform::DestroyWindow(notices);
    return status;
}
