#pragma once
// The classic entries' one session of the process.

#include "session.h"

namespace sonomerge {

// The session SonomergeInit made and SonomergeEndSession has not ended; null while none lives.
MixSession* ClassicSession();

}  // namespace sonomerge
