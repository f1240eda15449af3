/*
 * Feeds queued blocks to the stream: append adds at the back, play copies from the front and may
 * stop in the middle of a block, whose next then marks where the following call resumes. When
 * bytes are copied, the buffers of finished blocks go round through spare_.
 */
#include "platform/block_queue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sonomerge::platform {

void BlockQueue::append(WaveHeader* header) {
    if (holding_ == Holding::BorrowsBuffers) {
        blocks_.push_back(Block{header, {}, header->data, header->bufferLength});
        return;
    }
    std::vector<uint8_t> bytes;
    if (!spare_.empty()) {
        bytes = std::move(spare_.back());
        spare_.pop_back();
    }
    bytes.assign(header->data, header->data + header->bufferLength);
    // Taken before the move, which hands over the vector's storage unchanged, so the pointer stays
    // valid in the Block.
    const uint8_t* data = bytes.data();
    blocks_.push_back(Block{header, std::move(bytes), data, header->bufferLength});
}

void BlockQueue::play(uint8_t* out, size_t count, const Finished& finished) {
    size_t filled = 0;
    while (!paused_ && filled < count && !blocks_.empty()) {
        Block& block = blocks_.front();
        // With 100 bytes wanted and blocks of 60 and 80, the first pass takes 60 and finishes its
        // block; the second takes 40 and leaves next at 40.
        const size_t take = std::min(count - filled, block.length - block.next);
        std::memcpy(out + filled, block.data + block.next, take);
        block.next += take;
        filled += take;
        played_ += take;
        if (block.next == block.length) {
            // Saved first because pop_front destroys the block; the callback then finds the queue
            // already without it.
            WaveHeader* header = block.header;
            recycle(block);
            blocks_.pop_front();
            finished(header);
        }
    }
    std::memset(out + filled, silence_, count - filled);
}

size_t BlockQueue::untilBlockEnd() const {
    if (paused_ || blocks_.empty()) return SIZE_MAX;
    return blocks_.front().length - blocks_.front().next;
}

void BlockQueue::returnAll(const Finished& finished) {
    while (!blocks_.empty()) {
        WaveHeader* header = blocks_.front().header;
        recycle(blocks_.front());
        blocks_.pop_front();
        finished(header);
    }
}

void BlockQueue::recycle(Block& block) {
    if (holding_ == Holding::CopiesBytes) spare_.push_back(std::move(block.bytes));
}

}  // namespace sonomerge::platform
