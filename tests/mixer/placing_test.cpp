// Where requests are heard: scripts of plays, runs and flushes on several channels, with the
// stream the offline device must emit and the notices it must bring. A play that jumped, or a
// stereo play that started between the two bytes of a frame, shows as a wrong byte.
#include <gtest/gtest.h>

#include <map>

#include "tests/mixer/playing_fixture.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

const std::map<char, Bytes> Waves = {
    {'a', Pattern(1000, 1)}, {'b', Pattern(800, 50)}, {'c', Pattern(30000, 90)}, {'e', Pattern(300, 3)}};

struct Step {
    enum Kind { Play, Run, Flush } kind;
    int32_t channel = 0;
    char wave = 0;
    uint32_t flags = 0;  // play flags, or flush flags
    uint16_t loops = 0;
    bool notify = false;
    uint32_t bytes = 0;
};

Step PlayOn(int32_t channel, char wave, uint32_t flags = 0, uint16_t loops = 0) {
    return {Step::Play, channel, wave, flags, loops};
}
Step PlayNotified(int32_t channel, char wave) { return {Step::Play, channel, wave, 0, 0, true}; }
Step RunFor(uint32_t bytes) { return {.kind = Step::Run, .bytes = bytes}; }
Step FlushOf(int32_t channel) { return {.kind = Step::Flush, .channel = channel}; }

// A wave heard from a position of the emitted stream: from its byte `from` on, every byte but its
// last, or count bytes, or (endless) looped to the end of the stream.
struct Heard {
    size_t position;
    char wave;
    size_t from = 0;
    size_t count = SIZE_MAX;
    bool endless = false;
};

struct PlacingCase {
    const char* name;
    const char* ini;
    uint16_t channels;
    std::vector<Step> steps;
    std::vector<Heard> heard;
    std::vector<std::pair<uint64_t, int>> notices = {};  // time, channel
};

void PrintTo(const PlacingCase& c, std::ostream* os) { *os << c.name; }

Bytes ExpectedBytes(const PlacingCase& c, size_t length) {
    ExpectedStream stream(length);
    for (const Heard& heard : c.heard) {
        const Bytes& wave = Waves.at(heard.wave);
        if (heard.endless) {
            for (size_t at = heard.position; at < length; at += wave.size()) stream.Add(at, wave);
        } else {
            const size_t rest = wave.size() - heard.from;
            stream.Add(heard.position, wave, heard.from,
                       heard.count == SIZE_MAX ? rest - 1 : std::min(heard.count, rest));
        }
    }
    return stream.Result();
}

class Placing : public PlayingMixerTest, public ::testing::WithParamInterface<PlacingCase> {};

TEST_P(Placing, IsHeardWhereThePlaysWerePlaced) {
    const PlacingCase& c = GetParam();
    SessionConfig config;
    config.flags = ConfigChannels;
    config.channelCount = c.channels;
    Start(c.ini, &config);
    ASSERT_EQ(session_->Format().channels, c.channels);
    std::map<char, MixWave*> loaded;
    for (const auto& [name, samples] : Waves) loaded[name] = Wave(samples);
    Notices().clear();
    Bytes heard;
    for (const Step& step : c.steps) {
        if (step.kind == Step::Play) {
            Play(step.channel, loaded.at(step.wave), step.flags, step.loops, step.notify);
        } else if (step.kind == Step::Flush) {
            SonomergeFlushChannel(session_, step.channel, step.flags);
        } else {
            const Bytes part = Run(step.bytes);
            heard.insert(heard.end(), part.begin(), part.end());
        }
    }
    EXPECT_TRUE(SameStream(heard, ExpectedBytes(c, heard.size())));
    std::vector<std::pair<uint64_t, int>> notices;
    for (const Notice& notice : Notices()) notices.push_back({notice.time, notice.channel});
    EXPECT_EQ(notices, c.notices);
}

constexpr const char* DevicePositions = "[default]\nGoodWavePos=1\n";
constexpr const char* TimerPositions = "";

INSTANTIATE_TEST_SUITE_P(
    Requests, Placing,
    ::testing::Values(
        // Replacing without PlayImmediate silences channel 0's endless play at once; the new
        // play starts behind the queued blocks, and channel 1 goes on without a jump.
        PlacingCase{"replace_while_blocks_are_queued",
                    DevicePositions,
                    1,
                    {PlayOn(0, 'e', PlayWait, LoopForever), PlayNotified(1, 'c'), RunFor(500),
                     PlayOn(0, 'a', PlayReplace), RunFor(40000)},
                    {{.position = 0, .wave = 'e', .count = 300},
                     {.position = 300, .wave = 'e', .count = 200},
                     {0, 'c'},
                     {6144, 'a'}},
                    {{31220, 1}}},
        // 441 bytes are 40 ms exactly, so the timer reads the position being heard.
        PlacingCase{"replace_while_blocks_are_queued_timer",
                    TimerPositions,
                    1,
                    {PlayOn(0, 'e', PlayWait, LoopForever), PlayNotified(1, 'c'), RunFor(441),
                     PlayOn(0, 'a', PlayReplace), RunFor(40000)},
                    {{.position = 0, .wave = 'e', .count = 300},
                     {.position = 300, .wave = 'e', .count = 141},
                     {0, 'c'},
                     {6144, 'a'}},
                    {{31161, 1}}},
        // An immediate play on a busy channel follows its last play, which is heard to its end.
        PlacingCase{"immediate_on_a_busy_channel",
                    DevicePositions,
                    1,
                    {PlayOn(0, 'a'), PlayNotified(1, 'c'), RunFor(300), PlayOn(0, 'b', PlayImmediate), RunFor(40000)},
                    {{0, 'a'}, {999, 'b'}, {2048, 'c'}},
                    {{33068, 1}}},
        // The batch's last request lands behind an endless play, that is never; the waiting
        // immediate one is heard at once and nothing else changes.
        PlacingCase{"held_batch_ending_behind_an_endless_play",
                    DevicePositions,
                    1,
                    {PlayOn(0, 'e', 0, LoopForever), PlayOn(1, 'c'), RunFor(300),
                     PlayOn(2, 'b', PlayImmediate | PlayWait), PlayOn(0, 'a'), RunFor(14000)},
                    {{.position = 0, .wave = 'e', .endless = true}, {6144, 'c'}, {300, 'b'}}},
        PlacingCase{"flush_silences_from_the_position_heard",
                    DevicePositions,
                    1,
                    {PlayOn(0, 'c'), RunFor(300), PlayOn(1, 'b'), RunFor(200), FlushOf(0), RunFor(9000)},
                    {{.position = 0, .wave = 'c', .count = 500}, {6144, 'b'}}},
        // What the game does: flags 0 on one channel, and again after the stream fell silent.
        PlacingCase{"mono_plays_one_after_another",
                    TimerPositions,
                    1,
                    {PlayNotified(0, 'c'), PlayNotified(0, 'a'), PlayNotified(0, 'b'), RunFor(33000), PlayOn(0, 'a'),
                     RunFor(3000)},
                    {{0, 'c'}, {29999, 'a'}, {30998, 'b'}, {33000, 'a'}},
                    {{30720, 0}, {32768, 0}, {32768, 0}}},
        PlacingCase{"mono_immediate_at_an_odd_device_position",
                    DevicePositions,
                    1,
                    {PlayOn(0, 'c'), RunFor(301), PlayOn(1, 'b', PlayImmediate), RunFor(8000)},
                    {{0, 'c'}, {301, 'b'}}},
        PlacingCase{"mono_immediate_behind_a_busy_channel",
                    DevicePositions,
                    1,
                    {PlayOn(0, 'a'), RunFor(100), PlayOn(0, 'b', PlayImmediate), RunFor(3000)},
                    {{0, 'a'}, {999, 'b'}}},
        // A play ends on the second byte of its last frame: the next one starts on a new frame.
        PlacingCase{"stereo_plays_one_after_another",
                    TimerPositions,
                    2,
                    {PlayNotified(0, 'c'), PlayNotified(0, 'a'), PlayNotified(0, 'b'), RunFor(33000)},
                    {{0, 'c'}, {30000, 'a'}, {31000, 'b'}},
                    {{30720, 0}, {32768, 0}, {32768, 0}}},
        // The offline device plays byte by byte: reset within a frame, it starts the re-mixed
        // blocks with that frame, so channel 0's byte 300 is heard twice.
        PlacingCase{
            "stereo_immediate_at_an_odd_device_position",
            DevicePositions,
            2,
            {PlayOn(0, 'c'), RunFor(301), PlayOn(1, 'b', PlayImmediate), RunFor(8000)},
            {{.position = 0, .wave = 'c', .count = 301}, {.position = 301, .wave = 'c', .from = 300}, {301, 'b'}}},
        PlacingCase{"stereo_immediate_behind_a_busy_channel",
                    DevicePositions,
                    2,
                    {PlayOn(0, 'a'), RunFor(100), PlayOn(0, 'b', PlayImmediate), RunFor(3000)},
                    {{0, 'a'}, {1000, 'b'}}},
        PlacingCase{"stereo_replace_while_blocks_are_queued",
                    DevicePositions,
                    2,
                    {PlayNotified(1, 'c'), RunFor(500), PlayOn(0, 'a', PlayReplace), RunFor(40000)},
                    {{0, 'c'}, {6144, 'a'}},
                    {{31220, 1}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
