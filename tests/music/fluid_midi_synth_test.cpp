// The game's synthesiser on FluidSynth, driven as the music's audio callback drives it: the song
// keeps step with the samples rendered, and a song that holds a render up is ended.

#include "music/fluid_midi_synth.h"
#include "music/midi_output.h"
#include "music/sound_font.h"

#include "tests/support/sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace toolkit {
namespace {

std::atomic<int> noteOns{0};
std::atomic<std::chrono::milliseconds::rep> noteOnCostMs{0};

int countNoteOn(void* synth, fluid_midi_event_t* event) {
    if (fluid_midi_event_get_type(event) == 0x90) {
        ++noteOns;
        std::this_thread::sleep_for(std::chrono::milliseconds(noteOnCostMs.load()));
    }
    return fluid_synth_handle_midi_event(synth, event);
}

class FluidMidiSynthTest : public ::testing::Test {
protected:
    FluidMidiSynthTest() {
        noteOns = 0;
        noteOnCostMs = 0;
    }

    // One block of the size the audio device asks for; the largest sample in it.
    int renderBlock() {
        synth_->render(block_.data(), toolkit::musicBufferFrames());
        return std::abs(*std::max_element(block_.begin(), block_.end(),
                                          [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); }));
    }
    void renderSeconds(double seconds) {
        for (int frames = 0; frames < seconds * kMusicSampleRate; frames += toolkit::musicBufferFrames()) renderBlock();
    }
    void play(const std::string& song) { synth_->play(song.data(), song.size()); }

    std::unique_ptr<MidiSynth> synth_ =
        newFluidMidiSynth(findGeneralMidiSoundFont(kSoundFontFolder).value().c_str(), &countNoteOn);
    std::vector<int16_t> block_ = std::vector<int16_t>(2 * size_t(toolkit::musicBufferFrames()));
};

TEST_F(FluidMidiSynthTest, TheSongKeepsStepWithTheSamplesRenderedNotTheClock) {
    play(testing_support::MidiNoteOnsBytes({0.0, 0.2, 0.5}));

    renderSeconds(0.3);  // in a few milliseconds
    EXPECT_EQ(noteOns, 2);
    EXPECT_TRUE(synth_->isPlaying());

    renderSeconds(0.3);
    EXPECT_EQ(noteOns, 3);
}

TEST_F(FluidMidiSynthTest, ASongThatHoldsUpARenderEndsThereAndFallsSilent) {
    // Four notes every 5 ms, each sent in 100 ms: the first block's 20 would take it 2 s.
    std::vector<double> starts;
    for (int tick = 0; tick < 8; ++tick) starts.insert(starts.end(), 4, tick / 192.0);
    noteOnCostMs = 100;
    play(testing_support::MidiNoteOnsBytes(starts));

    renderBlock();

    EXPECT_FALSE(synth_->isPlaying());
    EXPECT_GT(noteOns, 0);
    EXPECT_LT(noteOns, 20);
    const int sent = noteOns;
    EXPECT_LE(renderBlock(), 32) << "heard after the song was ended";
    EXPECT_EQ(noteOns, sent);
}

}  // namespace
}  // namespace toolkit
