// Stream positions: what is being heard now, from the device's byte count or the timer.
// Positions are worked out in 64 bits so that long streams neither overflow nor wrap.
#include <algorithm>

#include "device.h"
#include "platform/clock.h"

namespace sonomerge {
namespace {

int32_t ClampPosition(int64_t position) { return int32_t(std::clamp<int64_t>(position, INT32_MIN, MAXINT)); }

int32_t AddOffset(uint32_t deviceBytes) { return ClampPosition(int64_t(deviceBytes) + currentSession->positionOffset); }
int32_t SubtractOffset(uint32_t deviceBytes) {
    return ClampPosition(int64_t(deviceBytes) - currentSession->positionOffset);
}

uint32_t DeviceBytes(platform::HWAVEOUT device) {
    uint32_t bytes = 0;
    if (device) platform::waveOutGetPosition(device, &bytes);
    return bytes;
}

}  // namespace

int32_t CurrentPlayPosition(platform::HWAVEOUT device, uint8_t useDevice) {
    const MixSession& session = *currentSession;
    if (useDevice == 1) {
        const uint32_t bytes = DeviceBytes(device);
        return session.adjustPosition ? session.adjustPosition(bytes) : ClampPosition(bytes);
    }
    const uint32_t elapsed = platform::timeGetTime() - session.timerBase;
    int64_t position = int64_t(elapsed) * session.format.avgBytesPerSec / 1000;
    if (session.format.blockAlign > 1 && (position & 1)) --position;  // never between a frame's bytes
    return ClampPosition(position);
}

void RebasePosition(int32_t position) {
    MixSession& session = *currentSession;
    const int64_t bytes = DeviceBytes(session.device);
    if (position > bytes) {
        session.positionOffset = ClampPosition(position - bytes);
        session.adjustPosition = AddOffset;
    } else {
        session.positionOffset = ClampPosition(bytes - position);
        session.adjustPosition = SubtractOffset;
    }
    const int64_t elapsed = int64_t(position) * 1000 / std::max<uint32_t>(session.format.avgBytesPerSec, 1);
    session.timerBase = platform::timeGetTime() - uint32_t(elapsed);
    session.mixPosition = position;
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
