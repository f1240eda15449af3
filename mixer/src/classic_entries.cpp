// The procedural entries: each checks its handle against the process's one classic session,
// then drives that session's engine.
#include "classic_session.h"
#include "classic_settings.h"
#include "platform/wave_driver.h"
#include "session.h"
#include "sonomerge/entries.h"

namespace sonomerge {
namespace {

// The classic entries' one-session-per-process rule: the one state of the engine that is the
// process's own (a classic session also plays on the process's active driver). A Mixer sets
// nothing of the process's: its session is not counted here and is its owner's alone.
MixSession* classicSession = nullptr;

MixSession& CheckSession(hMixSession session) {
    // Only the live session is looked into: a stale handle must not be read.
    if (!session || session != classicSession || !session->IsIntact())
        throw Error(Errc::InvalidSession, "Invalid Session handle");
    return *session;
}

// The engine's request for the classic flag bits: a play at unity, told to its notify window.
PlayRequest RequestOf(const MixPlayParams& params) {
    return {.wave = params.wave,
            .channel = params.channel,
            .choice = params.flags & PlayAnyChannel ? ChannelChoice::LeastRecent : ChannelChoice::Given,
            .start = params.flags & PlayImmediate ? PlayStart::Heard : PlayStart::AfterWritten,
            .replace = (params.flags & PlayReplace) != 0,
            .hold = (params.flags & PlayWait) != 0,
            .loops = params.loops,
            .voice = {},
            .announce = false,
            .notifyWindow = params.notifyWindow};
}

}  // namespace

MixSession* ClassicSession() { return classicSession; }

hMixSession SonomergeInit(const SessionConfig* config) {
    if (classicSession) throw Error(Errc::SessionExists, "Session already initialized");
    classicSession = StartSession(ClassicSettings(config, platform::activeWaveDriver()));
    return classicSession;
}

hMixSession SonomergeInitDefault() {
    SessionConfig config;
    return SonomergeInit(&config);
}

void SonomergeEndSession(hMixSession session) {
    MixSession& ending = CheckSession(session);
    classicSession = nullptr;
    EndSession(&ending);
}

SessionSettings SonomergeGetSettings(hMixSession session) { return CheckSession(session).Settled(); }

void SonomergeActivate(hMixSession session, bool on) { CheckSession(session).Activate(on); }

MixWave* SonomergeOpenWave(hMixSession session, const void* source, platform::HINSTANCE instance, uint32_t flags) {
    return CheckSession(session).OpenWave(source, instance, flags);
}

void SonomergeFreeWave(hMixSession session, MixWave* wave) { CheckSession(session).FreeWave(wave); }

void SonomergeOpenChannel(hMixSession session, int32_t channel, int32_t mode) {
    CheckSession(session).OpenChannel(channel, mode);
}

void SonomergePlay(MixPlayParams* params) {
    if (!params) throw Error(Errc::InvalidArgument, "nil parameters pointer passed to SonomergePlay");
    MixSession& session = CheckSession(params->session);
    PlayRequest request = RequestOf(*params);
    // The channel chosen is written back, even for a request that then fails.
    try {
        session.Play(request);
    } catch (...) {
        params->channel = request.channel;
        throw;
    }
    params->channel = request.channel;
}

void SonomergeFlushChannel(hMixSession session, int32_t channel, uint32_t flags) {
    CheckSession(session).FlushChannel(channel, flags);
}

void SonomergeCloseChannel(hMixSession session, int32_t channel, uint32_t flags) {
    CheckSession(session).CloseChannel(channel, flags);
}

}  // namespace sonomerge
