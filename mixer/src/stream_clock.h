#pragma once
// The stream clock: the mix position, what is being heard now (by the device's byte count or by
// the timer), and the arithmetic of positions on the stream, kept within 32 bits.

#include <cstdint>

#include "platform/wave_out.h"
#include "sonomerge/settings.h"
#include "sonomerge/types.h"

namespace sonomerge {
namespace platform {
class WaveDriver;
}

// Once the mix position reaches this, the stream is moved back (StreamClock::RebaseDistance).
constexpr int32_t RebaseLimit = 0x40000000;

class StreamClock {
public:
    StreamClock(platform::WaveDriver& driver, const platform::WaveFormat& format, PositionSource source,
                bool lastFrameHeard);

    PositionSource Source() const { return source_; }
    // Where the next block is mixed from.
    int32_t MixPosition() const { return mixPosition_; }
    void Advance(int32_t bytes) { mixPosition_ += bytes; }

    // The position heard now by the session's source, or by the one given. The device is the
    // session's stream, null while it holds none.
    int32_t Heard(platform::HWAVEOUT device) const { return Position(source_, device); }
    int32_t Position(PositionSource source, platform::HWAVEOUT device) const;
    // The stream goes on from position: the device's count and the timer read it now, and it
    // is the mix position.
    void Rebase(platform::HWAVEOUT device, int32_t position);
    // The mix position stops at what is heard now, for the next activation to go on from.
    void HoldAtHeard(platform::HWAVEOUT device) { mixPosition_ = Heard(device); }

    // How far to move the whole stream back before the mix position overflows: whole seconds,
    // about half the limit; 0 while it is below RebaseLimit.
    int32_t RebaseDistance() const;
    // The mix position and both clocks read distance bytes less from now on.
    void MoveBack(int32_t distance);

    // startPosition + (loops + 1) × length when the last frame is heard. By the classic rule one
    // byte less, and at least startPosition + 1 so that every play is heard; with 16-bit samples
    // a whole frame takes the place of that one byte, so that such a play ends on a frame.
    // MAXINT ("never") for an endless play, for one that never starts, and for an end beyond
    // what a position can hold (until a re-basing brings it within reach).
    int32_t EndPositionOf(int64_t start, uint16_t loops, int32_t length) const;
    // Where a play queued behind one that ends at endPosition starts.
    int32_t StartBehind(int32_t endPosition) const;
    // The position rounded down to a whole frame.
    int32_t OnWholeFrame(int32_t position) const;

private:
    friend struct EngineProbe;

    // Which way the device's byte count is moved to read a stream position; Unset until the
    // first re-basing, when the count is the position.
    enum class OffsetSign : uint8_t { Unset, Add, Subtract };

    int32_t DevicePosition(platform::HWAVEOUT device) const;

    platform::WaveDriver* driver_;
    platform::WaveFormat format_;
    PositionSource source_;
    bool lastFrameHeard_;
    int32_t mixPosition_ = 0;
    uint32_t timerBase_ = 0;
    int32_t positionOffset_ = 0;
    OffsetSign sign_ = OffsetSign::Unset;
};

}  // namespace sonomerge
