#pragma once
// sonomerge::Mixer: the mixer as a C++ object. It opens a session of its own, takes the output
// device and opens the channels; Waves are loaded through it and played on its channels, each
// play with an optional completion called once it has been heard to its end. Mixers share
// nothing: a program may hold several, each with its own device, and beside the classic session.
// Its settings are the program's: SONOMERGE.INI is read only when the options ask for it.
//
// How it plays. Nothing is mixed ahead: the audio device's callback, on the device's own thread,
// mixes each buffer it wants from the plays queued at that moment, so a play, a stop, a flush or
// a change of volume or pan is heard from the next callback, within one device buffer
// (deviceBufferMs) of the call, and the sound goes on while the program's thread is busy: loops
// loop and plays end on time. An offline Mixer has no device: render() runs the same mixing on the
// owning thread.
//
// Thread rules. A Mixer, its Waves, its Plays and every call on them belong to the thread that
// created the Mixer; a call from another thread raises Errc::WrongThread and changes nothing.
// The device's callback and the owner's calls meet at a lock that each holds only to hand the
// plays over (the owner while it reads or changes them, the callback while it copies those it is
// about to mix); the callback mixes with it released, so no call waits for a callback to mix.
// A completion is never called on the device's thread: the notices of the plays that callbacks
// have mixed to their end queue up in order, and are handled, and completions called, on the
// owning thread while it is inside wait(), pump() or waitUntilSilent(), or inside an event loop
// that a wake-up of the thread's message windows drives (platform::SetWakeUp; a Qt program
// installs one that posts into its event loop). A completion may call the Mixer (play again,
// flush, ...) and may destroy it: the Mixer then ends once the completion returns, and the
// completions still due are not called. An offline Mixer's time passes only in render(), on the
// owning thread, which calls the completions there.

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
    static constexpr uint32_t revision = 2;

    bool stereo = false;                      // two output channels, when the device has them
    std::optional<uint32_t> rate{};           // 11025..48000 samples a second; else "SamplesPerSec"
    std::optional<int> output{};              // device number, -1 the default device; else "WaveOutDevice"
    std::optional<std::string> outputName{};  // the device by the name it reports; before output
    int channels = 8;                         // channels 0..channels-1 are opened, 0..channelCount
    int bits = 8;                             // output samples: 8 (unsigned) or 16 (signed, native order)

    // Whether what is left unset comes from SONOMERGE.INI (its block keys are the classic session's).
    bool readIni = false;
    // The buffer that each device callback fills, and so the Mixer's latency: 16..500 ms (23, what
    // 1,024 frames last at 44.1 kHz); else "DeviceBufferMs". In frames it is the power of two
    // nearest to this time at the rate, raised to the next one where that would last less than
    // 16 ms (settings().bufferFrames tells what the device granted). Shorter buffers broke up on
    // PulseAudio with every core busy, so they are refused.
    std::optional<int> deviceBufferMs{};

    // Rates changed by whole factors as the classic entries change them; else the exact ratio.
    bool wholeFactorRates = false;

    // No device: the output is made by render(), on request.
    bool offline = false;

    // How long a change of volume or pan, a stop, a flush, a close and a replacing play take to be
    // heard whole, 0..500 ms (5); else "RampMs". The gain moves frame by frame over it, so that
    // none clicks; 0 changes it at once, a plain step at the first frame mixed after the call.
    std::optional<int> rampMs{};

    // Since revision 2. The channels the Mixer has, 1..256: 0..channelCount-1 are valid channel
    // numbers, of which `channels` are opened at the start (open() opens more). A play on a
    // number past them raises InvalidArgument ("Invalid channel number").
    int channelCount = 8;
    // The plays it holds at once (held back, queued or sounding), 1..4,096; one more raises
    // Errc::PoolFull. Its room is taken when the Mixer starts, none while it plays.
    int maxPlays = 100;
};

// A play starts at the next frame the mixer mixes (heard from the next device callback), or
// right behind the channel's last play when that ends later.
struct PlayOptions {
    static constexpr uint32_t revision = 1;  // as MixerOptions::revision
    // loops = endless plays until dropped. (Not "forever": Qt defines that name as a macro.)
    static constexpr uint16_t endless = 0xFFFF;
#ifndef forever
    [[deprecated("Qt programs cannot name it: use PlayOptions::endless")]] static constexpr uint16_t forever = endless;
#endif

    bool replace = false;     // drop what is queued on the channel; this play is its only one
    bool anyChannel = false;  // the least recently used open channel, an idle one first
    bool wait = false;        // held back until the next play without it, then placed before it
    uint16_t loops = 0;       // passes after the first; endless plays until dropped
    float volume = 1;         // 0 (silent) .. 1 (as loaded); see Play::setVolume
    float pan = 0;            // -1 (left only) .. 1 (right only); see Play::setPan
    // Its gain rises from silence to its volume over its first fadeInMs, 0..60,000; 0 (the
    // default) starts it as loaded. A change of its voice in the while moves on from where the
    // fade has got to.
    int fadeInMs = 0;
};

// Called with the channel the play was on, once the mixer has mixed it to its end (a device
// Mixer: in a callback, so its last frames are on their way to the speaker). A play that is
// dropped (flushed, replaced, closed or its wave freed) is not announced.
using Completion = std::function<void(int channel)>;

namespace detail {
class MixerState;
class StreamVoice;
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
    // Drops the play, whether held back, queued or sounding, without calling its completion. One
    // that sounds fades out from the next callback over MixerOptions::rampMs, or over fadeOut,
    // 0..60,000 ms (0: silent from the next callback); it is no longer active at once, though it
    // is heard until its fade ends. The plays queued behind it when it was endless are placed as
    // if queued now, behind its fade. A play no longer active is left be. fadeOut out of range
    // raises InvalidArgument.
    void stop();
    void stop(std::chrono::milliseconds fadeOut);

    // Volume and pan are heard from the next callback the mixer mixes, moving there over
    // MixerOptions::rampMs. Out of range (or not a number) raises InvalidArgument; on a play no
    // longer active a value in range is left be. At volume 1 and pan 0 the play sounds exactly as
    // without them. A play not yet heard takes its voice at its start (after its fade-in, when it
    // has one).
    //
    // Volume: 0 (silent, though it still plays to its end) .. 1 (as loaded).
    void setVolume(float volume);
    // Pan, a balance: at 0 both sides at the volume; towards one side the other falls linearly
    // to silence at -1 (left only) or 1 (right only). A mono session keeps it and ignores it.
    void setPan(float pan);
    // Moves the volume to the value over time, 0..60,000 ms, from the next callback: a fade.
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
// move onto it) drops its queued plays, silent from the next callback but for the one sounding,
// which fades out over MixerOptions::rampMs (its samples kept until then); the plays queued
// behind an endless play of it start at once, or behind that fade; a callback still mixing it
// keeps its samples until the Mixer's next call. A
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

// A stream plays a sound file while it is read: a piece of music, or any sound too long to load.
struct StreamOptions {
    static constexpr uint32_t revision = 1;  // as MixerOptions::revision

    uint16_t loops = 0;           // passes after the first; PlayOptions::endless plays until stopped
    uint64_t loopStartFrame = 0;  // where each loop starts, in frames of the output from the file's start
    float volume = 1;             // as PlayOptions::volume
    float pan = 0;                // as PlayOptions::pan
    int fadeInMs = 0;             // as PlayOptions::fadeInMs
};

// How a stream ended: played to its end, or cut off by a file that turned out damaged.
struct StreamEnd {
    std::string error;            // empty when it played to its end; else what was wrong, naming the file
    uint64_t underrunFrames = 0;  // frames mixed as silence because the decoder was late
    bool failed() const { return !error.empty(); }
};

// Called once the mixer has mixed the stream to its end (or to where its file failed). A stream
// that is stopped, or whose Mixer ends, is not announced.
using StreamCompletion = std::function<void(const StreamEnd&)>;

// One stream. It is active until it has been heard to its end or stopped. Its calls follow a
// Play's thread rules; a handle outlives its Mixer and is then inactive.
class SONOMERGE_API Stream {
public:
    Stream() = default;

    bool active() const;
    // As Play's: from the next callback it fades out over MixerOptions::rampMs, or over fadeOut
    // (0: silent from the next callback), no longer active at once; the completion is not
    // called. fadeOut out of range raises InvalidArgument.
    void stop();
    void stop(std::chrono::milliseconds fadeOut);
    // As Play's: heard from the next callback, moving there over MixerOptions::rampMs, or over
    // time for fadeVolume. The ramps count the stream's own frames, so that an offline render in
    // pieces gives the bytes of a whole.
    void setVolume(float volume);
    void setPan(float pan);
    void fadeVolume(float volume, std::chrono::milliseconds time);
    float volume() const;
    float pan() const;
    // The frame of the file being mixed now, in frames of the output (a loop starts again at its
    // loop start); its length, as its header tells it (an MP3's is an estimate, and 0 for a
    // file that does not tell). Both 0 for a stream no longer active.
    uint64_t position() const;
    uint64_t length() const;
    // Frames mixed as silence so far because the decoder had not made them in time.
    uint64_t underrunFrames() const;

private:
    friend class Mixer;
    friend struct detail::MixerAccess;
    Stream(std::weak_ptr<detail::StreamVoice> voice, std::weak_ptr<detail::MixerState> owner)
        : voice_(std::move(voice)), owner_(std::move(owner)) {}
    // The voice while it is active on its Mixer; raises WrongThread on another thread.
    std::shared_ptr<detail::StreamVoice> voice() const;

    std::weak_ptr<detail::StreamVoice> voice_;
    std::weak_ptr<detail::MixerState> owner_;
    std::thread::id thread_ = std::this_thread::get_id();
};

class SONOMERGE_API Mixer {
public:
    // Opens a session, takes the device and opens the channels; raises Error.
    explicit Mixer(const MixerOptions& options = {}) : Mixer(options, MixerOptions::revision) {}
    // Frees the waves still loaded, closes the channels, releases the device, ends the session.
    // What sounds on a device fades out over MixerOptions::rampMs first: the destructor waits,
    // calling no completion, until the device has played the fades, for at most the ramp, two
    // device buffers and 50 ms (about 0.1 s by default).
    // Inside a completion this happens once the completion returns. On another thread than its
    // own it cannot: the Mixer says so on stderr and is left, device and all, to the process.
    ~Mixer();
    // Not copied. Deleted for a non-const Mixer only, so that no Mixer can be made from {} and
    // Mixer m({}) takes the options.
    Mixer(Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A sound file, or its image in memory (read at once; the bytes need not outlive it), decoded
    // whole by libsndfile: WAV (PCM of 8 to 32 bits, 32- and 64-bit float, WAVE_FORMAT_EXTENSIBLE,
    // RF64, the sizes of a WAV written to a pipe, a data chunk before the format chunk), FLAC,
    // Ogg Vorbis, Opus, MP3 and the other formats libsndfile reads; mono or stereo (more
    // channels raise Errc::UnsupportedFormat). Converted to the output format, each sample to
    // the output sample nearest it, resampled at the exact ratio (from 1,000 samples a second
    // up, else Errc::UnsupportedFormat) unless the options ask for whole factors (any rate).
    // A failure names the file ("The image in memory" for an image) and says what it found:
    // Errc::OpenFailed (a file that cannot be opened, or not a regular file), UnsupportedFormat
    // (not a sound file libsndfile knows, or an encoding or channel count a Mixer does not take),
    // BadWave (damaged, cut short, or without samples), OutOfMemory (more than 256 MiB once
    // converted). See docs/mixer.md.
    Wave load(const std::filesystem::path& file);
    Wave load(std::span<const std::byte> image);

    // Queues the wave on the channel (0..7); the Play tells the channel used. With 100 plays
    // queued or held already it raises Errc::PoolFull.
    Play play(int channel, const Wave& wave, const PlayOptions& options = {}, Completion done = {}) {
        return play(channel, wave, options, PlayOptions::revision, std::move(done));
    }
    // Plays the sound file from the next callback on, beside the channels (a stream has no
    // channel: it is a voice of its own, and flushing or closing channels leaves it be). The file
    // is read as it plays, a little ahead, on the Mixer's decoder thread (an offline Mixer
    // decodes inside render(), so that its bytes depend on the calls alone); it is converted to
    // the output format as load() converts a wave. WAV, FLAC, Ogg Vorbis, Opus, MP3 and what
    // else libsndfile reads, mono or stereo. Raises Error at once for a file that cannot be
    // opened (OpenFailed), is not one it reads (UnsupportedFormat) or is damaged in its header
    // (BadWave), for a loop start outside the file (InvalidArgument) and past 16 streams at once
    // (PoolFull); damage found later ends the stream, and its completion says why.
    Stream stream(const std::filesystem::path& file, const StreamOptions& options = {}, StreamCompletion done = {}) {
        return stream(file, options, StreamOptions::revision, std::move(done));
    }

    // The play sounding on the channel fades out over MixerOptions::rampMs, as by Play::stop.
    void flush(int channel);  // drops the channel's queue, silent from the next callback
    void flushAll();
    void open(int channel);
    void close(int channel);  // drops its queue and closes it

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

    // Offline output only (MixerOptions::offline). Makes the next frames of the output with the
    // same mixing that a device's callback runs, silence where nothing sounds. Time passes only
    // here, so the bytes depend on the calls and the frames rendered between them, never on the
    // clock: calls made at the same frames give a device Mixer's stream byte for byte (a device
    // Mixer hears a call from its next callback, so its frames are renderedFrames() then). The
    // completions of the plays mixed to their end are called here, at the frame where the play
    // ended (the render stops there, calls them, and goes on). A completion that throws ends the
    // render with its exception once the frames asked for are made. A completion may render too:
    // its frames are the next ones, and the render that called it makes the rest of its own
    // after them. Raises InvalidArgument on a Mixer with a device, for a span that does not hold
    // whole frames (settings(): channels x bits / 8 bytes each), and for more frames than a
    // vector's bytes can hold.
    std::vector<std::byte> render(std::size_t frames);
    void render(std::span<std::byte> out);
    // Frames mixed so far: by render(), or by a device Mixer's callbacks (a call made now is
    // heard from this frame on). Inside a completion that render calls, the frame it is called at.
    uint64_t renderedFrames() const;

private:
    // The library's own entries: the options as the header of that revision lays them out.
    Mixer(const MixerOptions& options, uint32_t revision);
    Play play(int channel, const Wave& wave, const PlayOptions& options, uint32_t revision, Completion done);
    Stream stream(const std::filesystem::path& file, const StreamOptions& options, uint32_t revision,
                  StreamCompletion done);

    friend struct detail::MixerAccess;
    std::shared_ptr<detail::MixerState> state_;
};

}  // namespace sonomerge
