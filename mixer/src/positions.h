#pragma once
// Where plays start and end on the stream, and keeping those positions within 32 bits.

#include <cstdint>

#include "session_record.h"

namespace sonomerge {

// Once the mix position reaches this, the stream is moved back (RebaseBeforeOverflow).
constexpr int32_t RebaseLimit = 0x40000000;

// startPosition + (loops + 1) × length − 1, and at least startPosition + 1 so that every play
// is heard; with 16-bit samples a whole frame takes the place of that one byte, so that such a
// play ends on a frame. MAXINT ("never") for an endless play, for one that never starts, and for
// an end beyond what a position can hold (until a re-basing brings it within reach).
int32_t EndPositionOf(const MixSession& session, int64_t start, uint16_t loops, int32_t length);
// Where a play queued behind one that ends at endPosition starts.
int32_t StartBehind(const MixSession& session, int32_t endPosition);
// The position rounded down to a whole frame.
int32_t OnWholeFrame(const MixSession& session, int32_t position);
// Moves the whole stream back by whole seconds once the mix position reaches RebaseLimit:
// every queued play, the mix position and both clocks alike, so that nothing heard changes.
void RebaseBeforeOverflow(MixSession& session);

}  // namespace sonomerge
