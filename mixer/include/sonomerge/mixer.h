#pragma once
// sonomerge::Mixer: the mixer as a C++ object. It opens a session of its own, takes the output
// device and opens the channels; Waves are loaded through it and played on its channels, each
// play with an optional completion called once it has been heard to its end. Mixers share
// nothing: a program may hold several, each with its own device, and beside the classic session.
// Its settings are the program's: SONOMERGE.INI is read only when the options ask for it.
//
// Thread rules. A Mixer, its Waves, its Plays and every call on them belong to the thread that
// created the Mixer; a call from another thread raises Errc::WrongThread and changes nothing.
// The audio device runs on a thread of its own and only posts messages to that thread; they are
// handled, and completions called, on the owning thread while it is inside wait(), pump() or
// waitUntilSilent(), or inside an event loop that a wake-up of the thread's message windows
// drives (platform::SetWakeUp; a Qt program installs one that posts into its event loop). A
// completion may call the Mixer (play again, flush, ...) and may destroy it: the Mixer then ends
// once the completion returns, and the completions still due are not called. Nothing here locks.
// An offline Mixer has no device thread: its time passes only in render(), on the owning thread,
// which calls the completions there.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sonomerge/error.h"
#include "sonomerge/export.h"
#include "sonomerge/settings.h"

namespace sonomerge {

// What is left unset takes the Mixer's defaults, or with readIni what SONOMERGE.INI says (the key
// named). A value out of range, given here or read from the file, raises Errc::InvalidArgument
// with a message that names the option and where it came from; the file's integers are read
// whole and quoted as written.
// The options grow only at their end, and each new layout has a new revision: a program hands
// the library the revision of the header it was built with (Mixer's inline entries do), so a
// library of a later 2.x release reads the fields that program knows and nothing after them.
struct MixerOptions {
    static constexpr uint32_t revision = 1;

    bool stereo = false;                      // two output channels, when the device has them
    std::optional<uint32_t> rate{};           // 11025..48000 samples a second; else "SamplesPerSec"
    std::optional<int> output{};              // device number, -1 the default device; else "WaveOutDevice"
    std::optional<std::string> outputName{};  // the device by the name it reports; before output
    std::optional<int> blockCount{};          // output blocks in use, 2..6; else "WaveBlocks"
    std::optional<int> blockLength{};         // bytes in a block, 512..4096; else "WaveBlockLen"
    int channels = 8;                         // channels 0..channels-1 are opened, 0..8
    int bits = 8;                             // output samples: 8 (unsigned) or 16 (signed, native order)

    // Whether what is left unset comes from SONOMERGE.INI; else blocks default to 4 of 512 bytes per
    // 11,025 bytes a second, at most 4,096: 46 ms at 11,025 Hz 8-bit mono, 23 ms at 44.1 kHz 16-bit stereo.
    bool readIni = false;
    std::optional<RemixStrategyKind> remix{};   // Rewind (the default) or Defer; else "Remix"
    std::optional<PositionSource> positions{};  // Timer (the default) or Device; else "GoodWavePos"
    std::optional<int> deviceBufferMs{};        // the device's own buffer, 5..500 ms (23); else "DeviceBufferMs"

    // Rates changed by whole factors as the classic entries change them; else the exact ratio.
    bool wholeFactorRates = false;

    // No device: the output is made by render(), on request.
    bool offline = false;

    // How long a change of volume or pan, a stop, a flush, a close and a replacing play take to be
    // heard whole, 0..500 ms (5); else "RampMs". The gain moves frame by frame over it, so that
    // none clicks; 0 changes it at once, a plain step at the first frame mixed after the call.
    std::optional<int> rampMs{};
};

// A play is immediate by default: it starts at the position heard now, or right behind the
// channel's last play when that ends later (the written blocks are re-mixed). Not immediate, it
// starts no earlier than the end of the blocks already written, as the classic entries place it.
struct PlayOptions {
    static constexpr uint32_t revision = 1;  // as MixerOptions::revision
    // loops = endless plays until dropped. (Not "forever": Qt defines that name as a macro.)
    static constexpr uint16_t endless = 0xFFFF;
#ifndef forever
    [[deprecated("Qt programs cannot name it: use PlayOptions::endless")]] static constexpr uint16_t forever = endless;
#endif

    bool replace = false;     // drop what is queued on the channel; this play is its only one
    bool anyChannel = false;  // the least recently used open channel, an idle one first
    bool immediate = true;    // start at the position heard now (above); false: after the written blocks
    bool wait = false;        // held back until the next play without it, then placed before it
    uint16_t loops = 0;       // passes after the first; endless plays until dropped
    float volume = 1;         // 0 (silent) .. 1 (as loaded); see Play::setVolume
    float pan = 0;            // -1 (left only) .. 1 (right only); see Play::setPan
    // Its gain rises from silence to its volume over its first fadeInMs, 0..60,000; 0 (the
    // default) starts it as loaded. A change of its voice in the while moves on from where the
    // fade has got to.
    int fadeInMs = 0;
};

// Called with the channel the play was on, once the device has played it to its end. A play
// that is dropped (flushed, replaced, closed or its wave freed) is not announced.
using Completion = std::function<void(int channel)>;

namespace detail {
class MixerState;
struct MixerAccess;
}  // namespace detail
struct MixWave;

// One play as queued. It is active until it has been heard to its end or dropped: stopped,
// flushed, replaced, its channel closed or its wave freed.
class SONOMERGE_API Play {
public:
    Play() = default;

    // Where it was queued; -1 for no play. It reads the handle alone, so any thread may ask.
    int channel() const noexcept { return channel_; }
    bool active() const;
    // Drops the play, whether held back, queued or sounding, without calling its completion; the
    // written blocks are re-mixed without it as by a flush. The plays queued behind it when it
    // was endless are placed as if queued now, behind its fade. A play no longer active is left be.
    // One that sounds fades out over MixerOptions::rampMs from where the stop applies (the
    // position heard, re-mixed), or over fadeOut, 0..60,000 ms (0: at once); it is no longer
    // active at once, though it is heard until its fade ends. fadeOut out of range raises
    // InvalidArgument.
    void stop();
    void stop(std::chrono::milliseconds fadeOut);

    // Volume and pan are heard from the next block the mixer mixes, moving there over
    // MixerOptions::rampMs; the blocks already written keep what they were mixed with. Out of
    // range (or not a number) raises InvalidArgument; on a play no longer active a value in
    // range is left be. At volume 1 and pan 0 the play sounds exactly as without them. A play
    // not yet heard takes its voice at its start (after its fade-in, when it has one).
    //
    // Volume: 0 (silent, though it still plays to its end) .. 1 (as loaded).
    void setVolume(float volume);
    // Pan, a balance: at 0 both sides at the volume; towards one side the other falls linearly
    // to silence at -1 (left only) or 1 (right only). A mono session keeps it and ignores it.
    void setPan(float pan);
    // Moves the volume to the value over time, 0..60,000 ms, from the next block mixed: a fade.
    // volume() tells the value at once. Either out of range raises InvalidArgument, naming it.
    void fadeVolume(float volume, std::chrono::milliseconds time);
    // What was set last; 0 for a play no longer active.
    float volume() const;
    float pan() const;

private:
    friend class Mixer;
    friend struct detail::MixerAccess;
    Play(int channel, uint64_t handle, std::weak_ptr<detail::MixerState> owner)
        : channel_(channel), handle_(handle), owner_(std::move(owner)) {}
    // The owner, or nothing when its Mixer is gone; raises WrongThread on another thread.
    std::shared_ptr<detail::MixerState> owner() const;

    int channel_ = -1;
    uint64_t handle_ = 0;  // the engine's: its play node and the node's generation
    std::weak_ptr<detail::MixerState> owner_;
    // The Mixer's: plays are made on it.
    std::thread::id thread_ = std::this_thread::get_id();
};

// A loaded wave, already in the mixer's output format. Freeing it (destruction, reset, or a
// move onto it) drops its queued plays; what the written blocks hold of it still sounds, the
// play of it sounding after them fades out over MixerOptions::rampMs (its samples are kept
// until then), and the plays queued behind an endless play of it start after those. A
// handle may be moved on any thread; one destroyed or moved onto on another thread than its
// Mixer's leaves the wave to the Mixer, which frees it when it ends.
class SONOMERGE_API Wave {
public:
    Wave() = default;
    Wave(Wave&& other) noexcept;
    Wave& operator=(Wave&& other) noexcept;
    ~Wave();

    explicit operator bool() const;
    std::size_t size() const;  // bytes of samples in the output format
    void reset();

private:
    friend class Mixer;
    Wave(MixWave* wave, std::weak_ptr<detail::MixerState> owner) : wave_(wave), owner_(std::move(owner)) {}
    // Frees the wave on its Mixer's thread, forgets it on another.
    void release() noexcept;
    bool onOwnerThread() const noexcept { return std::this_thread::get_id() == thread_; }

    MixWave* wave_ = nullptr;
    std::weak_ptr<detail::MixerState> owner_;  // the Mixer frees what is left when it goes
    // The Mixer's: waves are loaded on it.
    std::thread::id thread_ = std::this_thread::get_id();
};

class SONOMERGE_API Mixer {
public:
    // Opens a session, takes the device and opens the channels; raises Error.
    explicit Mixer(const MixerOptions& options = {}) : Mixer(options, MixerOptions::revision) {}
    // Frees the waves still loaded, closes the channels, releases the device, ends the session.
    // What sounds on a device fades out over MixerOptions::rampMs first: the destructor handles
    // the device's messages (calling no completion) until the fades have been played, for at
    // most the blocks written ahead, the ramp and the device's buffer (about 0.3 s by default).
    // Inside a completion this happens once the completion returns. On another thread than its
    // own it cannot: the Mixer says so on stderr and is left, device and all, to the process.
    ~Mixer();
    // Not copied. Deleted for a non-const Mixer only, so that no Mixer can be made from {} and
    // Mixer m({}) takes the options.
    Mixer(Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A WAV file, or a WAV image in memory (read at once; the bytes need not outlive it): PCM
    // of 8 to 32 bits, 32-bit float, or WAVE_FORMAT_EXTENSIBLE with either, mono or stereo;
    // converted to the output format, resampled at the exact ratio (from 1,000 samples a second
    // up, else Errc::UnsupportedFormat) unless the options ask for whole factors (any rate).
    Wave load(const std::filesystem::path& file);
    Wave load(std::span<const std::byte> image);

    // Queues the wave on the channel (0..7); the Play tells the channel used. With 100 plays
    // queued or held already it raises Errc::PoolFull.
    Play play(int channel, const Wave& wave, const PlayOptions& options = {}, Completion done = {}) {
        return play(channel, wave, options, PlayOptions::revision, std::move(done));
    }
    // The play sounding on the channel fades out over MixerOptions::rampMs, as by Play::stop.
    void flush(int channel);  // drops the channel's queue; the written blocks are re-mixed
    void flushAll();
    void open(int channel);
    void close(int channel);  // drops its queue and closes it; the written blocks still sound, then the fade

    // True while a play that can end (not endless, not behind an endless one, not held back by
    // wait) has not yet been announced.
    bool busy() const;
    // Handles messages and calls completions until busy() is false; the timed form gives up
    // after the timeout and says whether the mixer fell idle. A completion that throws ends the
    // wait with its exception. An offline Mixer raises InvalidArgument: it plays only in render().
    void wait();
    bool wait(std::chrono::milliseconds timeout);
    // Handles what has arrived without waiting; returns the number of messages handled.
    int pump();
    // True while anything is to be heard: a play queued on a channel, endless ones included,
    // or a finished one not yet announced. Held plays (wait) and those behind an endless one
    // do not count: they are not heard until something else happens.
    bool sounding() const;
    // Handles messages and calls completions until sounding() is false, or gives up after the
    // timeout; says whether the mixer fell silent. A completion that throws ends it as in wait.
    bool waitUntilSilent(std::chrono::milliseconds timeout);

    SessionSettings settings() const;

    // Offline output only (MixerOptions::offline). Makes the next frames of the output: the bytes
    // the device would play after the same calls, silence where nothing sounds. Time passes
    // only here, so the bytes depend on the calls and the frames rendered between them, never
    // on the clock; the completions of the plays heard to their end are called here, at the
    // frame where the device path calls them. A completion that throws ends the render with its
    // exception once the frames asked for are made. A completion may render too: its frames are
    // the next ones, and the render that called it makes the rest of its own after them. Raises
    // InvalidArgument on a Mixer with a device, for a span that does not hold whole frames
    // (settings(): channels x bits / 8 bytes each), and for more frames than a vector's bytes
    // can hold.
    std::vector<std::byte> render(std::size_t frames);
    void render(std::span<std::byte> out);
    // Frames made so far; inside a completion that render calls, the frame it is called at.
    uint64_t renderedFrames() const;

private:
    // The library's own entries: the options as the header of that revision lays them out.
    Mixer(const MixerOptions& options, uint32_t revision);
    Play play(int channel, const Wave& wave, const PlayOptions& options, uint32_t revision, Completion done);

    friend struct detail::MixerAccess;
    std::shared_ptr<detail::MixerState> state_;
};

}  // namespace sonomerge
