// A MIDI file played the way the game plays it: the game's own synthesiser (fluid_midi_synth.h)
// with the game's settings and soundfont, its song sequenced by the samples rendered, rendered in
// the blocks the game's audio device asks for, here with no device. The synthesiser is made anew
// now and then, so that none has played for longer than a long evening at the game. The mutator
// keeps the file's outline whole and changes what it holds (events, running status, meta and
// sysex lengths, tempi, header and chunks; midi_song.h), so that every input passes the outline
// check the media player makes and reaches FluidSynth's parser. FluidSynth is a system library
// without coverage instrumentation: each event its sequencer delivers goes through a handler of
// ours, where its kind is a branch of its own, so that coverage shows which kinds the parser has
// produced. At exit the target tells how many inputs reached the sequencer and how many events
// it played.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fluidsynth.h>

#include "midi_song.h"
#include "music/fluid_midi_synth.h"
#include "music/media_player_error.h"
#include "music/midi_file_shape.h"
#include "music/midi_output.h"
#include "music/sound_font.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t sizeMax);

namespace {

// Some 0.4 s of music at the game's 23 ms a block.
constexpr int RenderBlocks = 16;
// At most some five hours of music from one synthesiser.
constexpr size_t InputsPerSynth = 50'000;

std::unique_ptr<toolkit::MidiSynth> synth;
std::string soundFont;
size_t synthInputs = 0;

struct Counts {
    size_t inputs = 0;
    size_t sequenced = 0;  // inputs the player took and started
    size_t events = 0;     // events the sequencer delivered
    size_t kinds[8] = {};  // of them: note off, note on, key pressure, controller, program, channel pressure,
                           // pitch bend, other
    ~Counts() {
        std::fprintf(stderr,
                     "midi_fuzzer: %zu of %zu inputs reached the sequencer, which delivered %zu events (note off %zu, "
                     "note on %zu, key pressure %zu, controller %zu, program %zu, channel pressure %zu, pitch bend "
                     "%zu, other %zu)\n",
                     sequenced, inputs, events, kinds[0], kinds[1], kinds[2], kinds[3], kinds[4], kinds[5], kinds[6],
                     kinds[7]);
    }
} counts;

int Deliver(void* data, fluid_midi_event_t* event) {
    ++counts.events;
    switch (fluid_midi_event_get_type(event)) {
        case 0x80:
            ++counts.kinds[0];
            break;
        case 0x90:
            ++counts.kinds[fluid_midi_event_get_velocity(event) == 0 ? 0 : 1];
            break;
        case 0xA0:
            ++counts.kinds[2];
            break;
        case 0xB0:
            ++counts.kinds[3];
            break;
        case 0xC0:
            ++counts.kinds[4];
            break;
        case 0xD0:
            ++counts.kinds[5];
            break;
        case 0xE0:
            ++counts.kinds[6];
            break;
        default:
            ++counts.kinds[7];
            break;
    }
    return fluid_synth_handle_midi_event(data, event);
}

void MutateBytes(std::string& bytes, size_t sizeMax) {
    if (bytes.empty()) bytes.push_back('\0');
    const size_t size = bytes.size();
    bytes.resize(std::max(sizeMax, size));
    bytes.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(bytes.data()), size, bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fluid_set_log_function(FLUID_PANIC, nullptr, nullptr);
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    const auto found = toolkit::findGeneralMidiSoundFont(toolkit::kSoundFontFolder);
    if (!found) {
        std::fprintf(stderr, "midi_fuzzer: no General MIDI soundfont in %s\n", toolkit::kSoundFontFolder.c_str());
        std::abort();
    }
    soundFont = found->string();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t sizeMax, unsigned seed) {
    fuzzing::midi::Random random(seed);
    // Now and then the bytes alone, so that the outline check keeps meeting broken outlines too.
    if (random() % 16 == 0) return LLVMFuzzerMutate(data, size, sizeMax);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::optional<fuzzing::midi::Song> song = fuzzing::midi::Parse(input);
    if (!song) {
        const std::vector<fuzzing::midi::Song> examples = fuzzing::midi::Examples();
        song = examples[random() % examples.size()];
    }
    fuzzing::midi::Mutate(*song, random, MutateBytes);
    std::string bytes = fuzzing::midi::Write(*song);
    while (bytes.size() > sizeMax && fuzzing::midi::Shrink(*song)) bytes = fuzzing::midi::Write(*song);
    if (bytes.size() > sizeMax) return LLVMFuzzerMutate(data, size, sizeMax);
    std::memcpy(data, bytes.data(), bytes.size());
    return bytes.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ++counts.inputs;
    // The media player hands FluidSynth only files of this outline.
    if (!toolkit::isWholeMidiFile(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    if (!synth || ++synthInputs > InputsPerSynth) {
        synth.reset();
        synth = toolkit::newFluidMidiSynth(soundFont.c_str(), &Deliver);
        synthInputs = 1;
    }
    try {
        synth->play(reinterpret_cast<const char*>(data), size);
    } catch (const toolkit::MediaPlayerError&) {
        return 0;
    }
    ++counts.sequenced;
    const int frames = toolkit::musicBufferFrames();
    static std::vector<int16_t> samples(2 * size_t(frames));
    for (int block = 0; block < RenderBlocks && synth->isPlaying(); ++block) synth->render(samples.data(), frames);
    synth->stop();
    return 0;
}
