#pragma once
// What several benchmarks need: reproducible noise, in PCM formats too, buffers apart, and every
// core kept busy.

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/wav_builder.h"

namespace bench {

using testing_support::Bytes;
using testing_support::PcmFormat;

// Bytes that look like loud noise, the same for the same seed.
Bytes NoiseBytes(size_t count, uint32_t seed);

// count buffers of size bytes each, aligned to 64 bytes and each at its own distance from a
// page boundary (spread evenly over the 4,096 bytes), so that no two alias modulo 4,096: a
// store to one never seems to the CPU to overlap a load from another.
class ApartBuffers {
public:
    ApartBuffers(size_t count, size_t size);
    uint8_t* operator[](size_t index) const { return places_[index]; }
    size_t Count() const { return places_.size(); }

private:
    struct Free {
        void operator()(uint8_t* arena) const { std::free(arena); }
    };
    std::unique_ptr<uint8_t, Free> arena_;
    std::vector<uint8_t*> places_;
};

// One second of noise in format.
Bytes SamplesOfOneSecond(const PcmFormat& format, uint32_t seed);

// One spinning thread per core for as long as it lives.
class BusyCores {
public:
    BusyCores();
    ~BusyCores();
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace bench
