// The facade's call sequences on the offline device: waves loaded, played with every option
// (a volume and a pan too), plays stopped or given a new volume or pan while queued, held or
// sounding, channels flushed, closed and opened again, waves freed, time let pass and plays
// waited for, in the order the input gives. Its first two bytes pick the session (the second
// its sample size and rate rule); then each call is a byte (the call in its low three bits, an
// argument above them), a play taking two more and a change of a play one more. The play
// checker holds the engine to its rules after every call; the facade is held to its own: each
// completion comes once, with the channel its play returned, to a play no longer active, and
// busy() is true exactly while a play that can end is queued, so that a wait always ends. An
// 8-bit mono session runs again on an offline Mixer, each call made at the frame the device heard
// it from (the frames the device's callbacks had mixed) and render() for the device's time: its
// stream must be the device's byte for byte, and its completions come in the same order.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_session.h"
#include "mixer_state.h"
#include "platform/offline_audio.h"
#include "play_checker.h"
#include "sonomerge/mixer.h"
#include "tests/support/wav_builder.h"

namespace platform = sonomerge::platform;

namespace {

using namespace sonomerge;
using fuzzing::CheckedCall;
using testing_support::Bytes;
using testing_support::Pattern;
using testing_support::PcmFormat;
using testing_support::WavImage;

std::vector<Bytes> images;

constexpr int Slots = 4;
constexpr uint16_t LoopChoices[] = {0, 1, 2, PlayOptions::endless};
// How long a wait, and the wait at the end, let the offline device's time pass at most.
constexpr uint32_t WaitBytesMax = 1 << 18;
constexpr uint32_t FinalWaitBytesMax = 1 << 16;

[[noreturn]] void Broken(const char* rule) {
    std::fprintf(stderr, "facade fuzzer: %s\n", rule);
    std::abort();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    std::optional<uint8_t> Next() {
        if (at_ >= size_) return std::nullopt;
        return data_[at_++];
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The session: choice picks its channels, rate, blocks, re-mixing and positions; more its
// sample size, how it changes rates, whether changes ramp and plays fade in.
struct SessionChoice {
    uint8_t choice;
    uint8_t more;

    bool Mono() const { return (choice & 1) == 0; }
    bool Wide() const { return (more & 1) != 0; }
    bool Ramps() const { return (more & 4) != 0; }
    bool FadesIn() const { return (more & 8) != 0; }
};

MixerOptions OptionsOf(const SessionChoice& session, bool offline) {
    constexpr uint32_t Rates[] = {11025, 22050, 44100, 11025};
    const uint8_t choice = session.choice;
    constexpr int BufferMs[] = {16, 23, 40, 100};
    MixerOptions options{.stereo = (choice & 1) != 0,
                         .rate = Rates[(choice >> 1) & 3],
                         .bits = session.Wide() ? 16 : 8,
                         .deviceBufferMs = BufferMs[(choice >> 3) & 3]};
    options.wholeFactorRates = (session.more & 2) != 0;
    options.rampMs = session.Ramps() ? 5 : 0;
    options.offline = offline;
    return options;
}

// What a change of a play sets: in range but for the last, which is refused.
constexpr float Volumes[] = {0, 0.25f, 0.5f, 0.75f, 1, 0.1f, 0.9f, 1.5f};
constexpr float Pans[] = {-1, -0.5f, 0, 0.5f, 1, -0.25f, 0.75f, -1.5f};

// What a session's output played, and when each completion came (bytes of time).
struct Heard {
    Bytes stream;
    std::vector<std::pair<uint64_t, std::string>> completions;
    // On the device: the frame each call was heard from, and the frames mixed by the end.
    std::vector<uint64_t> callFrames;

    // The offline render made at the device's frames: the device's stream, and more after it.
    bool SameAsTheDevice(const Heard& device) const {
        if (stream.size() < device.stream.size() || completions.size() != device.completions.size()) return false;
        if (!std::equal(device.stream.begin(), device.stream.end(), stream.begin())) return false;
        return std::equal(completions.begin(), completions.end(), device.completions.begin(),
                          [](const auto& one, const auto& other) { return one.second == other.second; });
    }
};

class Session {
public:
    // offline: on an offline Mixer of its own (8-bit mono only: a byte of time is a frame), each
    // call at the frame of the device's run in callFrames; else on the installed offline device.
    Session(const SessionChoice& choice, bool offline, std::vector<uint64_t> callFrames = {})
        : mixer_(OptionsOf(choice, offline)), offline_(offline), fadeInMs_(choice.FadesIn() ? 20 : 0),
          callFrames_(std::move(callFrames)) {}

    const Heard& WhatWasHeard() const { return heard_; }

    void Call(uint8_t byte, Input& input) {
        const int argument = byte >> 3;
        CheckedCall call;
        if (AtTheDevicesFrame() && (byte & 7) >= 6) return;  // its time has passed already
        checker_.Before();
        try {
            switch (byte & 7) {
                case 0:
                    call.kind = CheckedCall::Kind::Free;  // of the wave the slot held
                    Load(argument & 3, argument >> 2);
                    break;
                case 1:
                    call = Play(argument & 3, input);
                    break;
                case 2:
                    call = {.kind = CheckedCall::Kind::Flush, .channel = argument % 9, .all = argument % 9 == 8};
                    if (call.all)
                        mixer_.flushAll();
                    else
                        mixer_.flush(call.channel);
                    break;
                case 3:
                    call.kind = CheckedCall::Kind::Close;
                    mixer_.close(argument % 8);
                    break;
                case 4:
                    if (argument < 8)
                        mixer_.open(argument);
                    else
                        call = Change(argument >> 3, input);
                    break;
                case 5:
                    call.kind = CheckedCall::Kind::Free;
                    waves_[argument & 3].reset();
                    break;
                case 6:
                    call = {.kind = CheckedCall::Kind::Run, .bytes = uint32_t(argument + 1) * 97};
                    Advance(call.bytes);
                    break;
                case 7:
                    return Wait(WaitBytesMax);
            }
        } catch (const Error&) {
            call.failed = true;
        }
        checker_.After(call);
    }

    // The plays left are waited for, and the last notices come in.
    void Finish() {
        if (offline_ && !callFrames_.empty()) {
            nextCall_ = callFrames_.size() - 1;  // the frames the device had mixed by its end
            AtTheDevicesFrame();
            return checker_.Finish();
        }
        checker_.Before();
        Wait(FinalWaitBytesMax);
        if (!offline_) heard_.callFrames.push_back(mixer_.renderedFrames());
        checker_.Finish();
    }

private:
    void Load(int slot, int image) {
        waves_[slot] = mixer_.load(std::as_bytes(std::span(images[size_t(image) % images.size()])));
        names_[slot] = "w" + std::to_string(slot) + "." + std::to_string(++loads_);
    }

    CheckedCall Play(int slot, Input& input) {
        const uint8_t channel = input.Next().value_or(0), options = input.Next().value_or(0);
        const CheckedCall call{.kind = CheckedCall::Kind::Play, .wave = names_[slot]};
        const PlayOptions play{.replace = (options & 4) != 0,
                               .anyChannel = (options & 8) != 0,
                               .wait = (options & 32) != 0,
                               .loops = LoopChoices[options & 3],
                               .volume = options & 64 ? 0.5f : 1.0f,
                               .pan = options & 128 ? -0.75f : 0.0f,
                               .fadeInMs = fadeInMs_};
        const size_t id = plays_.size();
        plays_.emplace_back();
        plays_[id] = mixer_.play(channel % 9, waves_[slot], play, [this, id, name = call.wave](int heard) {
            if (heard != plays_[id].channel()) Broken("a completion came with another channel than its play's");
            if (!completed_.insert(id).second) Broken("a completion came twice");
            if (plays_[id].active()) Broken("a play is still active when its completion comes");
            heard_.completions.emplace_back(Now(), name);
            checker_.Notice(heard, name, Now());
        });
        return call;
    }

    // One of the plays made so far, the latest first: stopped (what), or given a new volume or pan.
    CheckedCall Change(int what, Input& input) {
        const uint8_t choice = input.Next().value_or(0);
        if (plays_.empty()) return {};
        sonomerge::Play& play = plays_[plays_.size() - 1 - choice % 32 % plays_.size()];
        switch (what) {
            case 1: {
                const CheckedCall call{.kind = CheckedCall::Kind::Stop, .play = detail::MixerAccess::HandleOf(play)};
                play.stop();
                if (play.active()) Broken("a stopped play is still active");
                return call;
            }
            case 2:
                play.setVolume(Volumes[choice >> 5]);
                return {};
            default:
                play.setPan(Pans[choice >> 5]);
                return {};
        }
    }

    uint64_t Now() const { return offline_ ? mixer_.renderedFrames() : platform::offline::elapsed(); }

    // On the device, notes the frame a call made now is heard from; offline with the device's
    // frames, renders up to the next of them. False on the device.
    bool AtTheDevicesFrame() {
        if (!offline_ || callFrames_.empty()) {
            if (!offline_) heard_.callFrames.push_back(mixer_.renderedFrames());
            return false;
        }
        const uint64_t frame = callFrames_[std::min(nextCall_++, callFrames_.size() - 1)];
        if (frame > mixer_.renderedFrames()) {
            checker_.Before();
            const auto bytes = uint32_t(frame - mixer_.renderedFrames());
            Advance(bytes);
            checker_.After({.kind = CheckedCall::Kind::Run, .bytes = bytes});
        }
        return true;
    }

    void Advance(uint32_t bytes) {
        if (offline_) {
            const std::vector<std::byte> rendered = mixer_.render(bytes);
            const auto* first = reinterpret_cast<const uint8_t*>(rendered.data());
            heard_.stream.insert(heard_.stream.end(), first, first + rendered.size());
        } else {
            const Bytes played = platform::offline::advance(bytes);
            heard_.stream.insert(heard_.stream.end(), played.begin(), played.end());
        }
        if (mixer_.busy() != checker_.HoldsAPlayThatCanEnd())
            Broken("busy() does not tell whether a play that can end is queued");
    }

    // As wait() does, with the offline device's time let pass in blocks.
    void Wait(uint32_t bytesMax) {
        for (uint32_t waited = 0; mixer_.busy() && waited < bytesMax; waited += 4096) {
            Advance(4096);
            checker_.After({.kind = CheckedCall::Kind::Run, .bytes = 4096});
            checker_.Before();
        }
        Advance(0);
        checker_.After({.kind = CheckedCall::Kind::Run});
    }

    Mixer mixer_;
    bool offline_;
    int fadeInMs_;
    std::vector<uint64_t> callFrames_;
    size_t nextCall_ = 0;
    fuzzing::PlayChecker checker_{[this] { return &detail::MixerAccess::SessionOf(mixer_); }, [this] { return Now(); }};
    Heard heard_;
    sonomerge::Wave waves_[Slots];
    std::string names_[Slots];
    int loads_ = 0;
    std::vector<sonomerge::Play> plays_;  // every play made, failed ones as no play
    std::set<size_t> completed_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::PrepareFuzzSession();
    for (const PcmFormat& format :
         {PcmFormat{}, PcmFormat{1, 44100, 16}, PcmFormat{2, 11025, 8}, PcmFormat{2, 22050, 16}})
        images.push_back(WavImage(format, Pattern(format.channels * format.bits / 8 * 700u)));
    images.push_back(WavImage({}, {200}));                                             // one byte
    images.push_back(WavImage({1, 44100, 16}, {0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40}));  // converts to one
    images.push_back(WavImage({.channels = 2}, {50, 200, 50, 200, 50}));               // a half frame at the end
    images.push_back(WavImage({}, Pattern(5000, 3)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const SessionChoice choice{data[0], data[1]};
    const auto run = [&](bool offline, std::vector<uint64_t> callFrames) {
        Input calls(data + 2, size - 2);
        Session session(choice, offline, std::move(callFrames));
        while (const std::optional<uint8_t> byte = calls.Next()) session.Call(*byte, calls);
        session.Finish();
        return session.WhatWasHeard();
    };
    platform::offline::install();
    const Heard onTheDevice = run(false, {});
    if (choice.Mono() && !choice.Wide() && !run(true, onTheDevice.callFrames).SameAsTheDevice(onTheDevice))
        Broken("the offline render at the device's frames is not the device's stream");
    platform::offline::uninstall();
    return 0;
}
