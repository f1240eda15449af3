#include "positions.h"

#include <algorithm>

#include "device.h"

namespace sonomerge {
namespace {

// A looping play that began before position 0 drops the passes that ended there: its start
// stays within a pass of the stream's beginning however long it sounds.
void DropPassesBeforeZero(PlayNode& node, int64_t& start) {
    if (node.params.loops == 0 || node.length <= 0 || start >= 0) return;
    int64_t passes = -start / node.length;
    if (node.params.loops != LoopForever) {
        passes = std::min<int64_t>(passes, node.params.loops);
        node.params.loops = uint16_t(node.params.loops - passes);
    }
    start += passes * node.length;
}

void MoveBack(const MixSession& session, PlayNode& node, const PlayNode* previous, int32_t distance) {
    if (node.startPosition == MAXINT) {
        // Queued behind a play whose end was out of reach: it starts once that end is known.
        if (!previous || previous->endPosition == MAXINT) return;
        node.startPosition = StartBehind(session, previous->endPosition);
        node.endPosition = EndPositionOf(session, node.startPosition, node.params.loops, node.length);
        return;
    }
    int64_t start = int64_t(node.startPosition) - distance;
    DropPassesBeforeZero(node, start);
    node.startPosition = int32_t(start);
    node.endPosition = node.endPosition == MAXINT ? EndPositionOf(session, start, node.params.loops, node.length)
                                                  : node.endPosition - distance;
}

}  // namespace

int32_t EndPositionOf(const MixSession& session, int64_t start, uint16_t loops, int32_t length) {
    if (length <= 0) return int32_t(start);  // nothing to hear, looped or not: over before it starts
    if (loops == LoopForever || start == MAXINT) return MAXINT;
    // The last byte (the last frame of 16-bit samples) is left out, but a play of no more keeps
    // it: a play that ended where it starts would be neither mixed nor ever retired.
    const int64_t lastStep = session.format.bitsPerSample == 16 ? session.format.blockAlign : 1;
    const int64_t heard = std::max<int64_t>((int64_t(loops) + 1) * length - lastStep, lastStep);
    return int32_t(std::min<int64_t>(start + heard, MAXINT));
}

int32_t StartBehind(const MixSession& session, int32_t endPosition) {
    // An end of 8-bit samples lies on the last byte of a play, so in stereo on the second byte
    // of a frame: the next play starts on the next whole frame.
    if (endPosition == MAXINT) return endPosition;
    const int32_t part = endPosition - OnWholeFrame(session, endPosition);
    return part == 0 ? endPosition : endPosition - part + session.format.blockAlign;
}

int32_t OnWholeFrame(const MixSession& session, int32_t position) {
    const int32_t frameBytes = std::max<int32_t>(session.format.blockAlign, 1);
    // Towards the earlier frame for a position below 0 too.
    const int32_t part = position % frameBytes;
    return position - (part < 0 ? part + frameBytes : part);
}

void RebaseBeforeOverflow(MixSession& session) {
    if (session.mixPosition < RebaseLimit) return;
    // Whole seconds, so that the timer's milliseconds move back exactly; about half the limit,
    // so that what the device is still playing keeps positive positions.
    const int32_t second = int32_t(std::max<uint32_t>(session.format.avgBytesPerSec, 1));
    const int32_t distance = RebaseLimit / 2 / second * second;
    session.mixPosition -= distance;
    MoveClockBack(session, distance);
    for (PlayNode* head : session.channels) {
        if (head == ClosedChannel()) continue;
        const PlayNode* previous = nullptr;
        for (PlayNode* node = head; node; previous = node, node = node->next)
            MoveBack(session, *node, previous, distance);
    }
}

}  // namespace sonomerge
