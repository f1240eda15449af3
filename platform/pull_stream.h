#pragma once
// A pull stream: the device asks its source for the next bytes whenever it wants them, on a
// thread of its own, and plays them at once. Nothing is written ahead; the device's buffer is
// the whole latency.

#include <cstddef>
#include <cstdint>

namespace sonomerge::platform {

// What a pull stream plays. pull() is called on the device's thread (or, offline, on the thread
// that advances time) for exactly bytes bytes of the stream's format, whole frames; it must fill
// them all, quickly, and must not close the stream that calls it.
class PullSource {
public:
    virtual void pull(uint8_t* out, size_t bytes) noexcept = 0;
    // The device is gone: nothing more will be pulled. Called once, on any thread.
    virtual void lost() noexcept = 0;

protected:
    ~PullSource() = default;
};

class PullStream {
public:
    // Closing waits for a pull under way to return: after it the source is never called again.
    virtual ~PullStream() = default;
    // Frames in one pull, as the device granted them.
    virtual uint32_t bufferFrames() const = 0;
};

}  // namespace sonomerge::platform
