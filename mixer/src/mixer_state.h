#pragma once
// What a Mixer owns: its session, the waves it loaded and the completions of its plays, found
// again by the handles the session hands back with its finished plays.

#include <chrono>
#include <exception>
#include <memory>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "session.h"
#include "sonomerge/mixer.h"
#include "stream_feeder.h"
#include "stream_voice.h"

namespace sonomerge::detail {

// The session under the hand-over lock, for one call of the owner's; the waves kept for a mix
// that has since ended are freed as it is taken.
class HeldSession {
public:
    explicit HeldSession(MixSession& session) : lock_(session.HandOver()), session_(session) {
        session.FreeRetiredWaves();
    }
    MixSession* operator->() const { return &session_; }
    MixSession& operator*() const { return session_; }

private:
    std::unique_lock<std::mutex> lock_;
    MixSession& session_;
};

class MixerState {
public:
    explicit MixerState(const MixerOptions& options);
    ~MixerState();
    MixerState(const MixerState&) = delete;
    MixerState& operator=(const MixerState&) = delete;

    static std::shared_ptr<MixerState> Start(const MixerOptions& options);
    // The Mixer lets go of its state: it ends now, or once the completion being called returns.
    static void End(std::shared_ptr<MixerState> state);
    // A state let go of on another thread than its own: kept, unended, until the process ends.
    static void Abandon(std::shared_ptr<MixerState> state);

    bool Owns(std::thread::id thread) const { return thread == thread_; }
    void CheckThread() const {
        if (!Owns(std::this_thread::get_id())) RaiseWrongThread();
    }
    [[noreturn]] static void RaiseWrongThread();
    // The session under the lock, for a call made on the owning thread.
    HeldSession Checked() const {
        CheckThread();
        return Held();
    }
    HeldSession Held() const { return HeldSession(*session_); }
    // The session itself, for what reads no play: loading, its format.
    MixSession& Session() const { return *session_; }
    // True once the Mixer has let go of its state inside a completion.
    bool Ending() const { return ended_; }
    // No device: its output is made by Render.
    bool Offline() const { return session_->Settings().noDevice; }
    // Lets the offline output's time pass, filling out (whole frames) with what it plays.
    void Render(uint8_t* out, std::size_t count);

    MixWave* Adopt(MixWave* wave);
    void Free(MixWave* wave);

    // The play has been queued: its completion waits for its finished notice.
    void Track(PlayHandle play, Completion done);
    void Stop(PlayHandle play, std::chrono::milliseconds fade);
    // True while a play that can end has not yet been announced (a stopped one fading out cannot).
    bool Busy() const;
    // True while a play is queued to be heard, endless ones included, or one not yet announced.
    bool Sounding() const;
    // Streams: started at once (their first frames decoded before it returns), then fed by the
    // decoder thread, or by Render on an offline Mixer.
    std::shared_ptr<StreamVoice> StartStream(std::unique_ptr<StreamDecoder> decoder, const StreamOptions& options,
                                             StreamCompletion done);
    void StopStream(const StreamVoice* voice);
    bool Streams(const StreamVoice* voice) const;

    // The first failure of a completion since the last call, thrown here.
    void RethrowFailure();

private:
    struct EndSession {
        void operator()(MixSession* session) const;
    };

    // The session's wake-up: calls the completions of the plays it has finished.
    void Announce();
    // Forgets the completions of plays dropped without a notice.
    void ForgetDropped();
    // Calls the completions of the streams that callbacks have mixed to their end.
    void AnnounceStreams();
    // An offline render's next piece, at most limit bytes: the streams' rings are filled for it,
    // and it ends where a stream ends.
    std::size_t FeedStreams(std::size_t limit);
    struct StreamEntry {
        std::shared_ptr<StreamVoice> voice;
        StreamCompletion done;
    };
    // Before the device closes, every play fades out over the ramp and the device plays the fade.
    void FadeOutForEnd();

    const std::thread::id thread_ = std::this_thread::get_id();
    std::unique_ptr<MixSession, EndSession> session_;
    std::set<MixWave*> waves_;
    std::unordered_map<PlayHandle, Completion> completions_;
    std::vector<StreamEntry> streams_;
    std::exception_ptr failure_;
    int announcing_ = 0;  // completions being called, one inside another's pump included
    bool ended_ = false;
    // The state itself, held while a completion that ended its Mixer runs.
    std::shared_ptr<MixerState> self_;
    // A device Mixer's decoder thread, from its first stream; it stops before the session ends.
    std::unique_ptr<StreamFeeder> feeder_;
};

// The session under a Mixer, and the handle of a play in it, for the project's own tests and fuzzers.
struct MixerAccess {
    static const MixSession& SessionOf(const Mixer& mixer) { return mixer.state_->Session(); }
    // For a benchmark that drives an offline Mixer's session as a device's thread would.
    static MixSession& SessionOf(Mixer& mixer) { return mixer.state_->Session(); }
    static PlayHandle HandleOf(const Play& play) { return play.handle_; }
    // The ring of an active stream.
    static const StreamRing& RingOf(const Stream& stream) { return stream.voice_.lock()->Ring(); }
};

}  // namespace sonomerge::detail
