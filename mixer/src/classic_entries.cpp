// The procedural entries: each checks its handle against the process's one classic session,
// then drives that session's engine.
#include "classic_session.h"
#include "engine.h"
#include "session.h"
#include "sonomerge/entries.h"

namespace sonomerge {
namespace {

// The one-session-per-process rule of the classic entries is the process's own state; the
// facade's sessions are not counted here and each is its owner's alone.
MixSession* classicSession = nullptr;

MixSession& CheckSession(hMixSession session) {
    // Only the live session is looked into: a stale handle must not be read.
    if (!session || session != classicSession || session->tag != SessionTag || session->tailTag != SessionTag)
        throw Error(Errc::InvalidSession, "Invalid Session handle");
    return *session;
}

}  // namespace

MixSession* ClassicSession() { return classicSession; }

hMixSession SonomergeInit(const SessionConfig* config) {
    if (classicSession) throw Error(Errc::SessionExists, "Session already initialized");
    classicSession = StartSession(config, {});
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

SessionSettings SonomergeGetSettings(hMixSession session) { return SettingsOf(CheckSession(session)); }

void SonomergeActivate(hMixSession session, bool on) { Activate(CheckSession(session), on); }

MixWave* SonomergeOpenWave(hMixSession session, const void* source, platform::HINSTANCE instance, uint32_t flags) {
    return OpenWave(CheckSession(session), source, instance, flags);
}

void SonomergeFreeWave(hMixSession session, MixWave* wave) { FreeWave(CheckSession(session), wave); }

void SonomergeOpenChannel(hMixSession session, int32_t channel, int32_t mode) {
    OpenChannel(CheckSession(session), channel, mode);
}

void SonomergePlay(MixPlayParams* params) {
    if (!params) throw Error(Errc::InvalidArgument, "nil parameters pointer passed to SonomergePlay");
    QueuePlay(CheckSession(params->session), *params, 0);
}

void SonomergeFlushChannel(hMixSession session, int32_t channel, uint32_t flags) {
    FlushChannel(CheckSession(session), channel, flags);
}

void SonomergeCloseChannel(hMixSession session, int32_t channel, uint32_t flags) {
    CloseChannel(CheckSession(session), channel, flags);
}

}  // namespace sonomerge
