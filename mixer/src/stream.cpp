// sonomerge::Mixer's streams: the facade's Stream handles and the state that feeds them.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "gain.h"
#include "mixer_state.h"
#include "sonomerge/mixer.h"

namespace sonomerge {
namespace detail {
std::shared_ptr<StreamVoice> MixerState::StartStream(std::unique_ptr<StreamDecoder> decoder,
                                                     const StreamOptions& options, StreamCompletion done) {
    // Looked at before the voice is made, so that a refusal has nothing to undo.
    if (Held()->StreamCount() >= size_t(MixSession::StreamsMax))
        throw Error(Errc::PoolFull, std::to_string(MixSession::StreamsMax) + " streams are playing already");
    auto voice = std::make_shared<StreamVoice>(std::move(decoder), session_->Format(), session_->BufferFrames(),
                                               PlayVoice{.volume = options.volume, .pan = options.pan}, options.loops,
                                               options.loopStartFrame);
    // Its first frames before it sounds, so that the first callbacks have them (the decoder
    // thread fills the rest at once); a file damaged from its first samples on is refused here.
    const std::size_t frameBytes = session_->Format().blockAlign;
    // Two buffers' worth in bytes, and one frame at the least: 512 frames of 4 bytes ask for 4096
    // bytes.
    voice->Fill(std::max<std::size_t>(2 * session_->BufferFrames(), 1) * frameBytes);
    // Refused only when not one byte was decoded. A failure after some samples lets the stream
    // play what it has, and reaches the completion as StreamEnd::error.
    if (voice->DecodingDone() && voice->Ring().Held() == 0 && !voice->Failure().empty())
        throw Error(Errc::BadWave, voice->Failure());
    Held()->AddStream(voice);
    // Without a feeder, an offline mixer's streams are filled by FeedStreams.
    if (!Offline()) {
        if (!feeder_) {
            const auto& format = session_->Format();
            // A few wake-ups in each device buffer's time.
            const auto period = std::chrono::microseconds(
                std::max<int64_t>(1000, int64_t(session_->BufferFrames()) * 250000 / format.samplesPerSec));
            // The period is a quarter of the buffer's time, but at least 1 ms: 1024 frames at
            // 44100 a second give 5804 µs.
            feeder_ = std::make_unique<StreamFeeder>(period);
        }
        feeder_->Add(voice);
    }
    streams_.push_back({voice, std::move(done)});
    return voice;
}

// The completion is dropped uncalled; a voice that is not in the list is ignored.
void MixerState::StopStream(const StreamVoice* voice) {
    const auto found = std::find_if(streams_.begin(), streams_.end(),
                                    [voice](const StreamEntry& entry) { return entry.voice.get() == voice; });
    if (found == streams_.end()) return;
    if (feeder_) feeder_->Remove(voice);
    Held()->RemoveStream(voice);
    // Erased last: the entry's shared pointer keeps the voice alive through the two removals
    // above.
    streams_.erase(found);
}

bool MixerState::Streams(const StreamVoice* voice) const {
    return std::any_of(streams_.begin(), streams_.end(),
                       [voice](const StreamEntry& entry) { return entry.voice.get() == voice; });
}

void MixerState::AnnounceStreams() {
    const std::vector<std::shared_ptr<StreamVoice>> ended = Held()->TakeEndedStreams();
    for (const std::shared_ptr<StreamVoice>& voice : ended) {
        const auto found = std::find_if(streams_.begin(), streams_.end(),
                                        [&](const StreamEntry& entry) { return entry.voice == voice; });
        // A completion called earlier in this loop may have stopped this stream: its entry is
        // gone, and so is its completion.
        if (found == streams_.end()) continue;
        if (feeder_) feeder_->Remove(voice.get());
        // Moved out, and the entry erased, before the call: a completion may start or stop
        // streams, which changes streams_ and would leave the iterator dangling.
        const StreamCompletion done = std::move(found->done);
        streams_.erase(found);
        if (!done) continue;
        try {
            done(StreamEnd{.error = voice->Failure(), .underrunFrames = voice->UnderrunFrames()});
        } catch (...) {
            // The first exception is kept and later ones are dropped, so that one failing
            // completion does not keep the other streams from being announced.
            if (!failure_) failure_ = std::current_exception();
        }
        if (ended_) return;
    }
}

// Works in bytes. The limit is first cut to the smallest ring, as no voice can hold more than its
// own. It then shrinks to what an ended stream still holds: asked for 8192 with one stream ended
// at 3000, it returns 3000, and the voices after that one are filled for 3000 only.
std::size_t MixerState::FeedStreams(std::size_t limit) {
    for (const StreamEntry& entry : streams_) limit = std::min(limit, entry.voice->Ring().Capacity());
    for (const StreamEntry& entry : streams_) {
        StreamVoice& voice = *entry.voice;
        voice.Fill(limit);
        // The render stops where the stream ends, so that its completion is called at its frame.
        if (voice.DecodingDone()) limit = std::min(limit, voice.Ring().Held());
    }
    return limit;
}

}  // namespace detail

Stream Mixer::stream(const std::filesystem::path& file, const StreamOptions& options, uint32_t revision,
                     StreamCompletion done) {
    state_->CheckThread();
    // Every field so far came with the first revision.
    (void)revision;
    // Both checks come before the file is opened.
    CheckVolume(options.volume);
    CheckPan(options.pan);
    const platform::WaveFormat& format = state_->Session().Format();
    // Opens the file and reads its header, ahead of the count of streams in StartStream: a bad
    // file raises its own error even when no more streams can play.
    auto decoder = std::make_unique<StreamDecoder>(
        file, format, StreamPasses{.loops = options.loops, .loopStartFrame = options.loopStartFrame});
    return Stream(state_->StartStream(std::move(decoder), options, std::move(done)), state_);
}

// Every call on a handle goes through here. Null means that the Mixer is gone or the stream has
// ended or been stopped; the thread is checked only while the Mixer lives.
std::shared_ptr<detail::StreamVoice> Stream::voice() const {
    if (!owner_.expired() && std::this_thread::get_id() != thread_) detail::MixerState::RaiseWrongThread();
    const auto owner = owner_.lock();
    auto voice = voice_.lock();
    // A live pointer is not enough, as others may still hold the voice after its entry is erased:
    // the Mixer's list decides.
    if (!owner || !voice || !owner->Streams(voice.get())) return nullptr;
    return voice;
}

bool Stream::active() const { return voice() != nullptr; }

void Stream::stop() {
    // A second stop does nothing, since voice() is null by then.
    if (const auto voice = this->voice()) owner_.lock()->StopStream(voice.get());
}

void Stream::setVolume(float volume) {
    const auto voice = this->voice();
    // The range is checked even when the stream is over, so a bad value raises whatever the
    // timing.
    CheckVolume(volume);
    // SetVoice takes volume and pan together, so the one not being set is read back and passed on.
    if (voice) voice->SetVoice({.volume = volume, .pan = voice->Voice().pan});
}

void Stream::setPan(float pan) {
    const auto voice = this->voice();
    CheckPan(pan);
    if (voice) voice->SetVoice({.volume = voice->Voice().volume, .pan = pan});
}

float Stream::volume() const {
    const auto voice = this->voice();
    return voice ? voice->Voice().volume : 0;
}

float Stream::pan() const {
    const auto voice = this->voice();
    return voice ? voice->Voice().pan : 0;
}

uint64_t Stream::position() const {
    const auto voice = this->voice();
    return voice ? voice->Position() : 0;
}

uint64_t Stream::length() const {
    const auto voice = this->voice();
    return voice ? voice->Length() : 0;
}

// Reads 0 once the stream is over; the final count is handed to the completion in StreamEnd.
uint64_t Stream::underrunFrames() const {
    const auto voice = this->voice();
    return voice ? voice->UnderrunFrames() : 0;
}

}  // namespace sonomerge
