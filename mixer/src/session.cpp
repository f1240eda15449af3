/*
 * Builds, opens, closes and frees a session, and keeps what a running mix may still read alive
 * until it is done. StartSession registers the window class and constructs the session; Activate
 * then opens either the block ring or the pull stream, and EndSession closes it before the
 * channels go. On the callback path, waves and streams removed during a mix move to retired lists,
 * guarded by the mixing_ flag, and FreeRetiredWaves empties those lists once no mix is under way.
 */
#include "session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "messages.h"
#include "platform/wave_driver.h"

namespace sonomerge {
namespace {

constexpr uint16_t SessionTag = 0x5432;
// The bytes of each stream that a callback mixes at a time: whole frames of every format.
constexpr size_t StreamPieceBytes = 4096;

void LogSession(const MixSession& session) {
    const EngineSettings& settings = session.Settings();
    const platform::WaveFormat& format = settings.format;
    if (session.OnCallbackPath()) {
        std::fprintf(stderr, "sonomerge: device %d \"%s\", %u x %u bit, %u Hz, callback of %lld ms\n",
                     settings.deviceId, settings.deviceName.c_str(), unsigned(format.channels),
                     unsigned(format.bitsPerSample), unsigned(format.samplesPerSec),
                     static_cast<long long>(settings.deviceBuffer.count()));
        return;
    }
    std::fprintf(stderr, "sonomerge: device %d \"%s\", %u x %u bit, %u Hz, %d blocks of %d bytes, %s positions, %s\n",
                 settings.deviceId, settings.deviceName.c_str(), unsigned(format.channels),
                 unsigned(format.bitsPerSample), unsigned(format.samplesPerSec), settings.blockCount,
                 settings.blockLength, settings.positions == PositionSource::Device ? "device" : "timer",
                 settings.remix == RemixStrategyKind::Defer ? "defer" : "rewind");
}

// The callback window class is the process's; registering it again is no failure.
void RegisterCallbackClass() {
    // An error code of 0 is let pass as well as the class already existing; any other code raises.
    if (!platform::RegisterClass({CallbackClassName, &MixSession::CallbackWindowProc})) {
        const uint32_t error = platform::GetLastError();
        if (error != platform::ERROR_CLASS_ALREADY_EXISTS && error != 0)
            throw Error(Errc::Platform, "Error registering class #" + std::to_string(error));
    }
}

// The samples are released with free and the record with delete, so header.data must come from
// malloc or be null.
void Destroy(MixWave* wave) {
    std::free(wave->header.data);
    delete wave;
}

}  // namespace

// The same tag goes into the first and the last data member, so an overwrite at either end shows
// in IsIntact. snapshot_ is built from channels_, which must therefore stay declared before it.
MixSession::MixSession(const EngineSettings& settings)
    : tag_(SessionTag), settings_(settings),
      channels_(settings.format, settings.ramp, settings.channelCount, settings.playCount),
      clock_(*settings.driver, settings.format, settings.positions, settings.lastFrameHeard),
      blocks_(settings.blockCount, settings.blockLength), snapshot_(channels_), room_(settings.channelCount),
      tailTag_(SessionTag) {}

MixSession::~MixSession() {
    // Nothing mixes any more: what a fade still read goes with the session.
    for (MixWave* wave : fadingWaves_) Destroy(wave);
    tag_ = tailTag_ = 0;
}

bool MixSession::IsIntact() const { return tag_ == SessionTag && tailTag_ == SessionTag; }

SessionSettings MixSession::Settled() const {
    SessionSettings settled;
    settled.deviceId = settings_.deviceId;
    settled.deviceName = settings_.deviceName;
    settled.outputName = platform::waveOutGetOutputName(*settings_.driver, settings_.deviceId);
    settled.channels = settings_.format.channels;
    settled.samplesPerSec = settings_.format.samplesPerSec;
    settled.bitsPerSample = settings_.format.bitsPerSample;
    // The block fields, positions and remix keep the defaults of SessionSettings on this path.
    if (OnCallbackPath()) {
        // Nothing is written ahead: no blocks; the callback's buffer is the whole latency.
        settled.bufferFrames = BufferFrames();
        return settled;
    }
    settled.blockLength = settings_.blockLength;
    settled.blockCount = settings_.blockCount;
    settled.positions = settings_.positions;
    settled.remix = settings_.remix;
    return settled;
}

MixSession* StartSession(const EngineSettings& settings) {
    // Comes before any session exists, because both output paths open a window of this class in
    // Activate.
    RegisterCallbackClass();
    MixSession* session = new (std::nothrow) MixSession(settings);
    // Only the allocation of the session record itself gives null here; an exception from a
    // member's constructor passes through as it is.
    if (!session) throw Error(Errc::OutOfMemory, messages::OutOfMemory);
    if (settings.log) LogSession(*session);
    return session;
}

void EndSession(MixSession* session) {
    // Ownership is taken first, so the session is freed even if a step below raises. The device is
    // released before the channels close: with the stream shut, no callback can be using the
    // table, and no lock is needed.
    std::unique_ptr<MixSession> ending(session);
    session->Activate(false);
    session->CloseChannel(0, ChannelAll);
}

std::vector<FinishedPlay> MixSession::TakeFinished() {
    // Copied out, so that the list keeps the room that the callback's notices are queued into.
    std::vector<FinishedPlay> taken(finished_.begin(), finished_.end());
    finished_.clear();
    return taken;
}

void MixSession::OpenCallbackOutput() {
    // The window is there before the stream opens, so a first callback already has somewhere to
    // send its notice. With noDevice the window alone is opened and pull_ stays null.
    noticeWindow_ = platform::CreateWindow(CallbackClassName, this);
    if (!noticeWindow_) throw Error(Errc::DeviceFailed, "Failed to create callback window");
    finished_.reserve(size_t(settings_.playCount));
    if (settings_.noDevice) return;
    const platform::MMRESULT result =
        settings_.driver->openPull(settings_.deviceId, settings_.format, *this, settings_.deviceBuffer, pull_);
    if (result == platform::MMSYSERR_NOERROR) return;
    // The window is undone before raising, and Activate has not set active_ yet, so a later
    // attempt starts afresh.
    platform::DestroyWindow(noticeWindow_);
    noticeWindow_ = nullptr;
    RaiseOpenFailure(result);
}

void MixSession::CloseCallbackOutput() {
    pull_.reset();  // waits for a callback under way: none comes after
    platform::DestroyWindow(noticeWindow_);
    noticeWindow_ = nullptr;
    // A notice still waiting goes with the window, so the flag must not claim that one is posted
    // when the output is opened again.
    finishedPosted_ = false;
    FreeRetiredWaves();
}

// The wave's plays must be off the table, or fading ones mixed out, before this is called: later
// callbacks then cannot pick it up, and only a mix already under way can still be reading it.
void MixSession::Retire(MixWave* wave) {
    if (mixing_.load(std::memory_order_acquire))
        retiredWaves_.push_back(wave);
    else
        Destroy(wave);
}

void MixSession::FreeRetiredWaves() {
    // Goes first, because waves whose fades have ended may join retiredWaves_ here and can then be
    // freed in this same call.
    if (!fadingWaves_.empty()) RetireFadedWaves();
    if ((retiredWaves_.empty() && retiredStreams_.empty()) || mixing_.load(std::memory_order_acquire)) return;
    for (MixWave* wave : retiredWaves_) Destroy(wave);
    retiredWaves_.clear();
    retiredStreams_.clear();
}

void MixSession::AddStream(std::shared_ptr<detail::StreamVoice> voice) {
    // Raised before anything changes, so a refused stream leaves the session as it was.
    if (streams_.size() >= size_t(StreamsMax))
        throw Error(Errc::PoolFull, std::to_string(StreamsMax) + " streams are playing already");
    // Room for every notice and piece, so that the callback never allocates.
    endedStreams_.reserve(StreamsMax);
    // One piece for each possible stream and one more: 17 × 4096 = 69632 bytes. Asking for the
    // same size again leaves the buffer where it is.
    streamScratch_.resize(size_t(StreamsMax + 1) * StreamPieceBytes);
    retiredStreams_.reserve(2 * StreamsMax);
    streams_.push_back(std::move(voice));
}

void MixSession::RemoveStream(const detail::StreamVoice* voice) {
    const auto found =
        std::find_if(streams_.begin(), streams_.end(), [voice](const auto& held) { return held.get() == voice; });
    if (found == streams_.end()) return;
    // The shared pointer is copied before the erase, since the callback's snapshot holds plain
    // pointers that do not keep a voice alive.
    if (mixing_.load(std::memory_order_acquire)) retiredStreams_.push_back(*found);
    streams_.erase(found);
}

std::vector<std::shared_ptr<detail::StreamVoice>> MixSession::TakeEndedStreams() {
    std::vector<std::shared_ptr<detail::StreamVoice>> ended = std::move(endedStreams_);
    // The move gave the reserved room away with the contents, so it is reserved again here, before
    // the callback next adds an ended stream.
    endedStreams_.clear();
    endedStreams_.reserve(StreamsMax);
    // The session keeps its own references, so a caller that drops the returned ones cannot end a
    // voice in the middle of a mix.
    if (mixing_.load(std::memory_order_acquire))
        retiredStreams_.insert(retiredStreams_.end(), ended.begin(), ended.end());
    return ended;
}

void MixSession::OpenOutputDevice() {
    blocks_.Open({.driver = settings_.driver,
                  .deviceId = settings_.deviceId,
                  .format = settings_.format,
                  .bufferTime = settings_.deviceBuffer,
                  .windowClass = CallbackClassName,
                  .windowData = this});
}

void MixSession::CloseOutputDevice() {
    // Does nothing once active_ is false, which is why Activate clears it only after this call.
    if (!active_ || !blocks_.Device()) return;
    ResetDevice();
    blocks_.Drain();
    blocks_.Close();  // with the window the messages the reset posted
    finishedPosted_ = false;
}

void MixSession::Activate(bool on) {
    if (OnCallbackPath()) {
        // A repeated call with the same state does nothing. If opening raises, active_ stays
        // false.
        if (on && !active_) OpenCallbackOutput();
        if (!on && active_) CloseCallbackOutput();
        active_ = on;
        return;
    }
    if (on) {
        if (active_) return;
        platform::sndPlaySoundStop();
        OpenOutputDevice();
        active_ = true;
        // The new device counts from its own start; tying that to the current mix position lets
        // plays still queued keep their positions.
        clock_.Rebase(blocks_.Device(), clock_.MixPosition());
        FillFreeBlocks();
        return;
    }
    if (active_) {
        // Has to come before CloseOutputDevice, as both this and the retiring below ask the open
        // device for its position.
        clock_.HoldAtHeard(blocks_.Device());
        // The done messages that would retire the plays the device has finished go with it.
        RetireFinishedPlays();
    }
    CloseOutputDevice();
    active_ = false;
}
}  // namespace sonomerge
