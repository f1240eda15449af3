#pragma once
// The blocks written to a stream, in order, with the count of bytes played from them.
// The bytes are copied when a block is written, so the player never reads a buffer that
// its owner may be filling again. Not locked: the stream serialises access.

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "platform/wave_out.h"

namespace platform {

class BlockQueue {
public:
    using Finished = std::function<void(WaveHeader*)>;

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
    uint64_t played() const { return played_; }

private:
    struct Block {
        WaveHeader* header;
        std::vector<uint8_t> bytes;
        size_t next = 0;
    };
    void recycle(Block& block);

    std::deque<Block> blocks_;
    std::vector<std::vector<uint8_t>> spare_;  // buffers of finished blocks, reused by append
    uint64_t played_ = 0;
    bool paused_ = false;
};

}  // namespace platform
