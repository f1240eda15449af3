// Stream positions: what is being heard now, from the device's byte count or the timer.
#include <algorithm>

#include "device.h"
#include "platform/clock.h"

namespace sonomerge {
namespace {

int32_t ClampPosition(int64_t position) { return int32_t(std::clamp<int64_t>(position, INT32_MIN, MAXINT)); }

// The device's byte count wraps at 2^32 and runs on past 2^31: positions are taken from it
// modulo 2^32, as 32-bit adding and subtracting give them. The stream positions themselves
// never get that far (RebaseBeforeOverflow).
int32_t AddOffset(uint32_t deviceBytes) { return int32_t(deviceBytes + uint32_t(currentSession->positionOffset)); }
int32_t SubtractOffset(uint32_t deviceBytes) { return int32_t(deviceBytes - uint32_t(currentSession->positionOffset)); }

uint32_t DeviceBytes(platform::HWAVEOUT device) {
    uint32_t bytes = 0;
    if (device) platform::waveOutGetPosition(device, &bytes);
    return bytes;
}

// A stereo position never falls between the two bytes of a frame.
int32_t OnWholeFrame(const MixSession& session, int32_t position) {
    return session.format.blockAlign > 1 && (position & 1) ? position - 1 : position;
}

}  // namespace

int32_t CurrentPlayPosition(platform::HWAVEOUT device, uint8_t useDevice) {
    const MixSession& session = *currentSession;
    if (useDevice == 1) {
        const uint32_t bytes = DeviceBytes(device);
        return OnWholeFrame(session, session.adjustPosition ? session.adjustPosition(bytes) : ClampPosition(bytes));
    }
    // Worked out in 64 bits, so that long stretches between re-basings do not overflow.
    const uint32_t elapsed = platform::timeGetTime() - session.timerBase;
    const int32_t timed = OnWholeFrame(session, ClampPosition(int64_t(elapsed) * session.format.avgBytesPerSec / 1000));
    // The clock runs on while the process or its device is stopped: it never reads past what
    // the device has played, so that a stall delays the stream by the stall and skips nothing.
    if (!device || !session.adjustPosition) return timed;
    return std::min(timed, CurrentPlayPosition(device, 1));
}

void RebasePosition(int32_t position) {
    MixSession& session = *currentSession;
    const uint32_t bytes = DeviceBytes(session.device);
    if (int64_t(position) > int64_t(bytes)) {
        session.positionOffset = int32_t(uint32_t(position) - bytes);
        session.adjustPosition = AddOffset;
    } else {
        session.positionOffset = int32_t(bytes - uint32_t(position));
        session.adjustPosition = SubtractOffset;
    }
    const int64_t elapsed = int64_t(position) * 1000 / std::max<uint32_t>(session.format.avgBytesPerSec, 1);
    session.timerBase = platform::timeGetTime() - uint32_t(elapsed);
    session.mixPosition = position;
}

void MoveClockBack(int32_t distance) {
    MixSession& session = *currentSession;
    const uint32_t offset = uint32_t(session.positionOffset);
    session.positionOffset =
        int32_t(session.adjustPosition == SubtractOffset ? offset + uint32_t(distance) : offset - uint32_t(distance));
    session.timerBase += uint32_t(int64_t(distance) * 1000 / std::max<uint32_t>(session.format.avgBytesPerSec, 1));
}

void ResetDevice(platform::HWAVEOUT device) {
    const int32_t heard = CurrentPlayPosition(device, currentSession->goodWavePos);
    platform::waveOutReset(device);
    RebasePosition(heard);
}

void RebaseIfIdle() {
    if (queueHead) return;
    for (PlayNode* head : currentSession->channels)
        if (head && head != ClosedChannel()) return;
    RebasePosition(0);
}

}  // namespace sonomerge
