#include "stream_clock.h"

#include <algorithm>

#include "platform/wave_driver.h"

namespace sonomerge {
namespace {

int32_t ClampPosition(int64_t position) { return int32_t(std::clamp<int64_t>(position, INT32_MIN, MAXINT)); }

uint32_t DeviceBytes(platform::HWAVEOUT device) {
    uint32_t bytes = 0;
    if (device) platform::waveOutGetPosition(device, &bytes);
    return bytes;
}

}  // namespace

StreamClock::StreamClock(platform::WaveDriver& driver, const platform::WaveFormat& format, PositionSource source,
                         bool lastFrameHeard)
    : driver_(&driver), format_(format), source_(source), lastFrameHeard_(lastFrameHeard) {}

int32_t StreamClock::DevicePosition(platform::HWAVEOUT device) const {
    // The device's byte count wraps at 2^32 and runs on past 2^31: positions are taken from it
    // modulo 2^32, as 32-bit adding and subtracting give them. The stream positions themselves
    // never get that far (RebaseDistance).
    const uint32_t bytes = DeviceBytes(device);
    switch (sign_) {
        case OffsetSign::Add:
            return OnWholeFrame(int32_t(bytes + uint32_t(positionOffset_)));
        case OffsetSign::Subtract:
            return OnWholeFrame(int32_t(bytes - uint32_t(positionOffset_)));
        case OffsetSign::Unset:
            break;
    }
    return OnWholeFrame(ClampPosition(bytes));
}

int32_t StreamClock::Position(PositionSource source, platform::HWAVEOUT device) const {
    if (source == PositionSource::Device) return DevicePosition(device);
    // Worked out in 64 bits, so that long stretches between re-basings do not overflow.
    const uint32_t elapsed = driver_->milliseconds() - timerBase_;
    const int32_t timed = OnWholeFrame(ClampPosition(int64_t(elapsed) * format_.avgBytesPerSec / 1000));
    // The clock runs on while the process or its device is stopped: it never reads past what
    // the device has played, so that a stall delays the stream by the stall and skips nothing.
    if (!device || sign_ == OffsetSign::Unset) return timed;
    return std::min(timed, DevicePosition(device));
}

void StreamClock::Rebase(platform::HWAVEOUT device, int32_t position) {
    const uint32_t bytes = DeviceBytes(device);
    if (int64_t(position) > int64_t(bytes)) {
        positionOffset_ = int32_t(uint32_t(position) - bytes);
        sign_ = OffsetSign::Add;
    } else {
        positionOffset_ = int32_t(bytes - uint32_t(position));
        sign_ = OffsetSign::Subtract;
    }
    const int64_t elapsed = int64_t(position) * 1000 / std::max<uint32_t>(format_.avgBytesPerSec, 1);
    timerBase_ = driver_->milliseconds() - uint32_t(elapsed);
    mixPosition_ = position;
}

int32_t StreamClock::RebaseDistance() const {
    if (mixPosition_ < RebaseLimit) return 0;
    // Whole seconds, so that the timer's milliseconds move back exactly; about half the limit,
    // so that what the device is still playing keeps positive positions.
    const int32_t second = int32_t(std::max<uint32_t>(format_.avgBytesPerSec, 1));
    return RebaseLimit / 2 / second * second;
}

void StreamClock::MoveBack(int32_t distance) {
    mixPosition_ -= distance;
    const uint32_t offset = uint32_t(positionOffset_);
    positionOffset_ =
        int32_t(sign_ == OffsetSign::Subtract ? offset + uint32_t(distance) : offset - uint32_t(distance));
    timerBase_ += uint32_t(int64_t(distance) * 1000 / std::max<uint32_t>(format_.avgBytesPerSec, 1));
}

int32_t StreamClock::EndPositionOf(int64_t start, uint16_t loops, int32_t length) const {
    if (length <= 0) return int32_t(start);  // nothing to hear, looped or not: over before it starts
    if (loops == LoopForever || start == MAXINT) return MAXINT;
    if (lastFrameHeard_) return int32_t(std::min<int64_t>(start + (int64_t(loops) + 1) * length, MAXINT));
    // The last byte (the last frame of 16-bit samples) is left out, but a play of no more keeps
    // it: a play that ended where it starts would be neither mixed nor ever retired.
    const int64_t lastStep = format_.bitsPerSample == 16 ? format_.blockAlign : 1;
    const int64_t heard = std::max<int64_t>((int64_t(loops) + 1) * length - lastStep, lastStep);
    return int32_t(std::min<int64_t>(start + heard, MAXINT));
}

int32_t StreamClock::StartBehind(int32_t endPosition) const {
    // An end of 8-bit samples lies on the last byte of a play, so in stereo on the second byte
    // of a frame: the next play starts on the next whole frame.
    if (endPosition == MAXINT) return endPosition;
    const int32_t part = endPosition - OnWholeFrame(endPosition);
    return part == 0 ? endPosition : endPosition - part + format_.blockAlign;
}

int32_t StreamClock::OnWholeFrame(int32_t position) const {
    const int32_t frameBytes = std::max<int32_t>(format_.blockAlign, 1);
    // Towards the earlier frame for a position below 0 too.
    const int32_t part = position % frameBytes;
    return position - (part < 0 ? part + frameBytes : part);
}

}  // namespace sonomerge
