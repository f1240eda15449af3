#pragma once
// sonomerge::Mixer: the mixer as a C++ object. It opens the process's one session, takes the
// output device and opens the channels; Waves are loaded through it and played on its channels,
// each play with an optional completion called once it has been heard to its end.
//
// Thread rules. A Mixer, its Waves and every call on them belong to the thread that created the
// Mixer. The audio device runs on a thread of its own and only posts messages to that thread;
// they are handled, and completions called, on the owning thread while it is inside wait() or
// pump(), or inside a Qt event loop when the program runs one there. A completion may call the
// Mixer (play again, flush, ...) but must not destroy it. Nothing here locks.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "sonomerge/error.h"
#include "sonomerge/export.h"
#include "sonomerge/settings.h"

namespace sonomerge {

// What went wrong, by kind; the message text says it in the mixer's own words.
enum class Errc {
    InvalidSession = 1,  // "Invalid Session handle"
    SessionExists,       // "Session already initialized": one Mixer (or session) per process
    NoDevice,            // no output device, or none of the number or name asked for
    DeviceRefused,       // the device is synchronous or listed as not compatible
    DeviceBusy,          // another session holds the device
    DeviceFailed,        // the device, its callback window or its blocks failed
    DeviceNotTaken,      // the session does not hold the device
    OutOfMemory,         // memory, or the 100 queued plays, ran out
    OpenFailed,          // the wave's file, resource or memory image could not be opened
    BadWave,             // not a PCM WAVE image, or a damaged one
    UnsupportedFormat,   // samples or an output format the mixer cannot play
    InvalidArgument,     // a channel number, count, flag, rate or wave that is not valid
    ChannelNotOpen,      // the channel (or every channel) is closed
    ChannelAlreadyOpen,
    Platform,  // the platform refused a service ("Error registering class #N")
};

class SONOMERGE_API Error : public ESonomergeError {
public:
    Error(Errc code, const std::string& message) : ESonomergeError(message), code_(code) {}
    Errc code() const noexcept { return code_; }

private:
    Errc code_;
};

struct MixerOptions {
    bool stereo = false;                    // two output channels, when the device has them
    std::optional<uint32_t> rate;           // 11025, 22050 or 44100; else "SamplesPerSec"
    std::optional<int> output;              // device number, -1 the default device; else "WaveOutDevice"
    std::optional<std::string> outputName;  // the device by the name it reports; before output
    std::optional<int> blockCount;          // output blocks in use, 2..6; else "WaveBlocks"
    std::optional<int> blockLength;         // bytes in a block, 512..4096; else "WaveBlockLen"
    int channels = 8;                       // channels 0..channels-1 are opened, 0..8
};

struct PlayOptions {
    static constexpr uint16_t forever = 0xFFFF;

    bool replace = false;     // drop what is queued on the channel; this play is its only one
    bool anyChannel = false;  // the least recently used open channel, an idle one first
    bool immediate = false;   // start at the position heard now: the written blocks are re-mixed
    bool wait = false;        // held back until the next play without it, then placed before it
    uint16_t loops = 0;       // passes after the first; forever plays until dropped
};

// Called with the channel the play was on, once the device has played it to its end. A play
// that is dropped (flushed, replaced, closed or its wave freed) is not announced.
using Completion = std::function<void(int channel)>;

namespace detail {
class MixerState;
}
struct MixWave;

// A loaded wave, already in the mixer's output format. Freeing it (destruction, reset, or a
// move onto it) drops its queued plays; what the written blocks hold of it still sounds.
class SONOMERGE_API Wave {
public:
    Wave() = default;
    Wave(Wave&& other) noexcept;
    Wave& operator=(Wave&& other) noexcept;
    ~Wave();

    explicit operator bool() const noexcept;
    std::size_t size() const noexcept;  // bytes of samples in the output format
    void reset() noexcept;

private:
    friend class Mixer;
    Wave(MixWave* wave, std::weak_ptr<detail::MixerState> owner) : wave_(wave), owner_(std::move(owner)) {}

    MixWave* wave_ = nullptr;
    std::weak_ptr<detail::MixerState> owner_;  // the Mixer frees what is left when it goes
};

class SONOMERGE_API Mixer {
public:
    // Opens the session, takes the device and opens the channels; raises Error.
    explicit Mixer(const MixerOptions& options = {});
    // Frees the waves still loaded, closes the channels, releases the device, ends the session.
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A PCM WAV file, or a WAV image in memory (read at once; the bytes need not outlive it).
    Wave load(const std::filesystem::path& file);
    Wave load(std::span<const std::byte> image);

    // Queues the wave on the channel (0..7) and returns the channel used.
    int play(int channel, const Wave& wave, const PlayOptions& options = {}, Completion done = {});
    void flush(int channel);  // drops the channel's queue; the written blocks are re-mixed
    void flushAll();
    void open(int channel);
    void close(int channel);  // drops its queue and closes it; the written blocks still sound

    // True while a play that can end (not endless, not behind an endless one, not held back by
    // wait) has not yet been announced.
    bool busy() const;
    // Handles messages and calls completions until busy() is false; the timed form gives up
    // after the timeout and says whether the mixer fell idle. A completion that throws ends the
    // wait with its exception.
    void wait();
    bool wait(std::chrono::milliseconds timeout);
    // Handles what has arrived without waiting; returns the number of messages handled.
    int pump();

    SessionSettings settings() const;

private:
    std::shared_ptr<detail::MixerState> state_;
};

}  // namespace sonomerge
