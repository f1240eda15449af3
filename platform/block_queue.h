#pragma once
// The blocks written to a stream, in order, with the count of bytes played from them.
// By default the bytes are copied when a block is written, so that the player never reads a
// buffer that its owner may be filling again; a stream whose owner keeps off every block until
// it comes back done may borrow the buffers instead. Not locked: the stream serialises access.

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "platform/wave_out.h"

namespace sonomerge::platform {

class BlockQueue {
public:
    using Finished = std::function<void(WaveHeader*)>;
    enum class Holding { CopiesBytes, BorrowsBuffers };

    // silence is the byte that fills what no block holds: 128 for unsigned 8-bit samples, 0 for
    // signed 16-bit ones.
    explicit BlockQueue(Holding holding = Holding::CopiesBytes, uint8_t silence = 128)
        : holding_(holding), silence_(silence) {}

    void append(WaveHeader* header);
    // Fills out with the next bytes of the oldest blocks and silence after them (or
    // silence only while paused); reports every block whose last byte went out.
    void play(uint8_t* out, size_t count, const Finished& finished);
    // Hands back every held block, oldest first.
    void returnAll(const Finished& finished);
    void restartCount() { played_ = 0; }

    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    bool empty() const { return blocks_.empty(); }
    // Bytes until the oldest block has been played, 0 for an empty one; SIZE_MAX while paused
    // or holding nothing, when no block can end.
    size_t untilBlockEnd() const;
    uint64_t played() const { return played_; }

private:
    struct Block {
        WaveHeader* header;
        std::vector<uint8_t> bytes;  // the copy, when the queue copies
        const uint8_t* data;
        size_t length;
        size_t next = 0;
    };
    void recycle(Block& block);

    std::deque<Block> blocks_;
    std::vector<std::vector<uint8_t>> spare_;  // buffers of finished blocks, reused by append
    Holding holding_;
    uint8_t silence_;
    uint64_t played_ = 0;
    bool paused_ = false;
};

}  // namespace sonomerge::platform
