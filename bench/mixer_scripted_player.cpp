// The real-time rows' calls on a sonomerge::Mixer on the default device, with its defaults in
// 16-bit stereo at 44,100 Hz: a device buffer of 1,024 frames, as the peers'.

#include <thread>

#include "scripted_player.h"
#include "sonomerge/mixer.h"
#include "tests/support/wav_builder.h"

namespace {

using namespace std::chrono_literals;

sonomerge::Wave LoadLevel(sonomerge::Mixer& mixer, std::chrono::milliseconds length) {
    // Multiplying before dividing keeps the part of a second: at a Rate of 44,100, 500 ms asks for
    // 22,050 samples, where 500 / 1000 first would give 0.
    const std::vector<int16_t> samples = scripted::LevelSamples(int(scripted::Rate * length.count() / 1000));
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    const testing_support::Bytes image = testing_support::WavImage(
        {2, scripted::Rate, 16}, testing_support::Bytes(bytes, bytes + samples.size() * sizeof samples[0]));
    return mixer.load(std::as_bytes(std::span(image)));
}

class MixerPlayer final : public scripted::ScriptedPlayer {
public:
    MixerPlayer()
        : mixer_({.stereo = true, .rate = uint32_t(scripted::Rate), .bits = 16}), loop_(LoadLevel(mixer_, 500ms)),
          cue_(LoadLevel(mixer_, scripted::CueTime)) {}

    void playLoop() override { loopPlay_ = mixer_.play(0, loop_, {.loops = sonomerge::PlayOptions::endless}); }
    void lowerVolume() override { loopPlay_.setVolume(scripted::LoweredVolume); }
    void stop() override { loopPlay_.stop(); }
    void playCue() override { cuePlay_ = mixer_.play(1, cue_); }
    bool cueSounding() override { return cuePlay_.active(); }
    // Pumps the mixer about once a millisecond on the calling thread until a deadline fixed at
    // entry; a time of zero returns without a pump, and the last sleep can overrun the deadline.
    void idle(std::chrono::milliseconds time) override {
        for (const auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;) {
            mixer_.pump();
            std::this_thread::sleep_for(1ms);
        }
    }

private:
    // Declared before the waves because members are built in this order and the constructor loads
    // both waves through it; destruction runs in reverse, so the plays and waves go before the
    // mixer.
    sonomerge::Mixer mixer_;
    sonomerge::Wave loop_;
    sonomerge::Wave cue_;
    sonomerge::Play loopPlay_;
    sonomerge::Play cuePlay_;
};

}  // namespace

int main(int argc, char** argv) {
    return scripted::RunScript(argc, argv, [] { return std::make_unique<MixerPlayer>(); });
}
