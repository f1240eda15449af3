/*
 * Sets up what benchmarks run on and against: repeatable noise, buffers cut from one allocation at
 * staggered offsets, and threads that spin until their owner is destroyed.
 */
#include "bench_support.h"

#include <algorithm>
#include <new>
#include <random>

namespace bench {
Bytes NoiseBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes) byte = uint8_t(random());
    return bytes;
}

ApartBuffers::ApartBuffers(size_t count, size_t size) {
    constexpr size_t Page = 4096, Line = 64;
    const size_t stride = (size + Page - 1) / Page * Page + Page;
    // The stride is whole pages, as aligned_alloc wants, and one page longer than size needs, so a
    // shifted buffer still ends inside its own stride. Four buffers are shifted by 0, 1,024, 2,048
    // and 3,072 bytes.
    arena_.reset(static_cast<uint8_t*>(std::aligned_alloc(Page, stride * count)));
    if (!arena_) throw std::bad_alloc();
    for (size_t index = 0; index < count; ++index)
        places_.push_back(arena_.get() + index * stride + index * Page / count / Line * Line);
}

Bytes SamplesOfOneSecond(const PcmFormat& format, uint32_t seed) {
    return NoiseBytes(size_t(format.rate) * format.channels * (format.bits / 8), seed);
}

BusyCores::BusyCores() {
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        threads_.emplace_back([this] {
            while (!stop_.load(std::memory_order_relaxed)) {}
        });
}

BusyCores::~BusyCores() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
}

}  // namespace bench
