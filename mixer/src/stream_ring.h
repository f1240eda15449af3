#pragma once
// The bytes a stream's decoder has made ahead of the mix: a ring of fixed size with one writer
// (the decoder) and one reader (the mixing callback), neither of which waits for the other.
// The counters only grow; their difference is what is held, never more than the capacity.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace sonomerge {

class StreamRing {
public:
    // capacity bytes, a whole number of the writer's and reader's pieces (whole frames).
    explicit StreamRing(size_t capacity) : capacity_(capacity), bytes_(std::make_unique<uint8_t[]>(capacity)) {}

    size_t Capacity() const { return capacity_; }
    // Bytes written and read since the stream began.
    uint64_t Written() const { return written_.load(std::memory_order_acquire); }
    uint64_t Read() const { return read_.load(std::memory_order_acquire); }
    size_t Held() const { return size_t(Written() - Read()); }

    // The writer's: the free room from the write position to the ring's end or the reader.
    std::span<uint8_t> Writable() const {
        const uint64_t written = written_.load(std::memory_order_relaxed);
        const size_t free = capacity_ - size_t(written - read_.load(std::memory_order_acquire));
        const size_t at = size_t(written % capacity_);
        return {bytes_.get() + at, std::min(free, capacity_ - at)};
    }
    void Commit(size_t bytes) {
        written_.store(written_.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
    }

    // The reader's: the held bytes from the read position to the ring's end or the writer.
    std::span<const uint8_t> Readable() const {
        const uint64_t read = read_.load(std::memory_order_relaxed);
        const size_t held = size_t(written_.load(std::memory_order_acquire) - read);
        const size_t at = size_t(read % capacity_);
        return {bytes_.get() + at, std::min(held, capacity_ - at)};
    }
    void Consume(size_t bytes) {
        read_.store(read_.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
    }

private:
    const size_t capacity_;
    const std::unique_ptr<uint8_t[]> bytes_;
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> read_{0};
};

}  // namespace sonomerge
