#pragma once
// The engine's operations on one session. The classic entries check their handle and call
// these; the facade calls them on the session it owns. Each raises Error.

#include <cstdint>

#include "sonomerge/platform/resources.h"
#include "session_record.h"
#include "sonomerge/error.h"

namespace sonomerge {

void Activate(MixSession& session, bool on);
MixWave* OpenWave(MixSession& session, const void* source, platform::HINSTANCE instance, uint32_t flags);
// Drops the queued and held plays of the wave and frees it; nothing is re-mixed. The plays that
// waited behind an endless play of it are placed after the written blocks.
void FreeWave(MixSession& session, MixWave* wave);
void OpenChannel(MixSession& session, int32_t channel, int32_t mode);
// Where an immediate play goes on a busy channel: right behind its last play (Classic), or no
// earlier than the position heard now, so that none of its start is lost when that last play
// has been heard but not yet retired (NotBeforeHeard, a Mixer's).
enum class Placement { Classic, NotBeforeHeard };

// SonomergePlay on the session; params->session is not looked at. A play with a token comes
// back in session.finished once heard to its end (a notify window gets its message as well).
// A full pool raises PoolFull ("Not enough memory"). The voice gives it a volume and pan; the
// classic entries play at unity.
void QueuePlay(MixSession& session, MixPlayParams& params, PlayToken token, Placement placement = Placement::Classic,
               const PlayVoice& voice = {});
// The channel a Mixer's play with anyChannel takes: the classic choice, begun at the first open
// channel rather than at channel 0, which the classic rule takes even when it is closed.
int32_t ChooseAnyOpenChannel(const MixSession& session);
void FlushChannel(MixSession& session, int32_t channel, uint32_t flags);
void CloseChannel(MixSession& session, int32_t channel, uint32_t flags);

// True while the play is held back, queued or sounding: neither retired nor dropped.
bool IsQueued(const MixSession& session, PlayToken token);
// Drops the play without a notice; the written blocks are re-mixed without it as by a flush.
// The plays behind it, when it was endless, are placed as if queued now.
void StopPlay(MixSession& session, PlayToken token);
// The voice of the play held back, queued or sounding; null for none.
const PlayVoice* VoiceOf(const MixSession& session, PlayToken token);
// Gives the play a new voice, heard from the next block mixed; the written blocks keep theirs.
// A play no longer queued is left be.
void SetVoice(MixSession& session, PlayToken token, const PlayVoice& voice);

}  // namespace sonomerge
