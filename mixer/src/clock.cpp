// Stream positions: what is being heard now, from the device's byte count or the timer.
#include <algorithm>

#include "device.h"
#include "platform/wave_driver.h"
#include "positions.h"

namespace sonomerge {
namespace {

int32_t ClampPosition(int64_t position) { return int32_t(std::clamp<int64_t>(position, INT32_MIN, MAXINT)); }

// The device's byte count wraps at 2^32 and runs on past 2^31: positions are taken from it
// modulo 2^32, as 32-bit adding and subtracting give them. The stream positions themselves
// never get that far (RebaseBeforeOverflow).
int32_t AddOffset(const MixSession& session, uint32_t deviceBytes) {
    return int32_t(deviceBytes + uint32_t(session.positionOffset));
}
int32_t SubtractOffset(const MixSession& session, uint32_t deviceBytes) {
    return int32_t(deviceBytes - uint32_t(session.positionOffset));
}

uint32_t DeviceBytes(platform::HWAVEOUT device) {
    uint32_t bytes = 0;
    if (device) platform::waveOutGetPosition(device, &bytes);
    return bytes;
}

}  // namespace

int32_t CurrentPlayPosition(const MixSession& session, uint8_t useDevice) {
    if (useDevice == 1) {
        const uint32_t bytes = DeviceBytes(session.device);
        return OnWholeFrame(session,
                            session.adjustPosition ? session.adjustPosition(session, bytes) : ClampPosition(bytes));
    }
    // Worked out in 64 bits, so that long stretches between re-basings do not overflow.
    const uint32_t elapsed = session.driver->milliseconds() - session.timerBase;
    const int32_t timed = OnWholeFrame(session, ClampPosition(int64_t(elapsed) * session.format.avgBytesPerSec / 1000));
    // The clock runs on while the process or its device is stopped: it never reads past what
    // the device has played, so that a stall delays the stream by the stall and skips nothing.
    if (!session.device || !session.adjustPosition) return timed;
    return std::min(timed, CurrentPlayPosition(session, 1));
}

void RebasePosition(MixSession& session, int32_t position) {
    const uint32_t bytes = DeviceBytes(session.device);
    if (int64_t(position) > int64_t(bytes)) {
        session.positionOffset = int32_t(uint32_t(position) - bytes);
        session.adjustPosition = AddOffset;
    } else {
        session.positionOffset = int32_t(bytes - uint32_t(position));
        session.adjustPosition = SubtractOffset;
    }
    const int64_t elapsed = int64_t(position) * 1000 / std::max<uint32_t>(session.format.avgBytesPerSec, 1);
    session.timerBase = session.driver->milliseconds() - uint32_t(elapsed);
    session.mixPosition = position;
}

void MoveClockBack(MixSession& session, int32_t distance) {
    const uint32_t offset = uint32_t(session.positionOffset);
    session.positionOffset =
        int32_t(session.adjustPosition == SubtractOffset ? offset + uint32_t(distance) : offset - uint32_t(distance));
    session.timerBase += uint32_t(int64_t(distance) * 1000 / std::max<uint32_t>(session.format.avgBytesPerSec, 1));
}

void ResetDevice(MixSession& session) {
    const int32_t heard = CurrentPlayPosition(session, session.goodWavePos);
    platform::waveOutReset(session.device);
    RebasePosition(session, heard);
}

void RebaseIfIdle(MixSession& session) {
    if (session.queueHead) return;
    for (PlayNode* head : session.channels)
        if (head && head != ClosedChannel()) return;
    RebasePosition(session, 0);
}

}  // namespace sonomerge
