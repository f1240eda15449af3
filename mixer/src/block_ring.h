#pragma once
// The block ring of the classic device path: the stream the session opens on its driver, the
// window that gets the stream's messages, the six output blocks and the queue of those handed
// to the stream, in order.

#include <chrono>
#include <cstdint>

#include "platform/wave_out.h"

namespace sonomerge {
namespace platform {
class WaveDriver;
}

constexpr int BlockSlotCount = 6;
constexpr int32_t BlockSampleCapacity = 4096;

struct WaveBlock {
    platform::WaveHeader header;  // first, so the header the device hands back is the block
    bool free = true;
    WaveBlock* next = nullptr;
    uint8_t samples[BlockSampleCapacity];
};

// Where a stream is opened and how.
struct StreamRequest {
    platform::WaveDriver* driver = nullptr;
    int32_t deviceId = 0;
    platform::WaveFormat format;
    std::chrono::milliseconds bufferTime{0};  // of the device's own buffer
    const char* windowClass = nullptr;        // of the window that gets the stream's messages
    void* windowData = nullptr;               // that window's user data
};

// What a failure to open a stream raises, on either path.
[[noreturn]] void RaiseOpenFailure(platform::MMRESULT result);

class BlockRing {
public:
    // blockCount of the slots (2..6) are used, each of blockLength bytes.
    BlockRing(int32_t blockCount, int32_t blockLength) : blockCount_(blockCount), blockLength_(blockLength) {}
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    int32_t BlockCount() const { return blockCount_; }
    int32_t BlockLength() const { return blockLength_; }

    // Opens the stream with its window and prepares the blocks; nothing when it is open. Raises
    // "Failed to create callback window", "Resource is already allocated to a process" (the
    // stream is another session's), "Failed to open waveform output device #code" and what
    // preparing the blocks raises; a failure leaves nothing open.
    void Open(const StreamRequest& request);
    // Frees the blocks (reset and drained before), closes the stream and its window.
    void Close();
    platform::HWAVEOUT Device() const { return device_; }
    platform::HWND Window() const { return window_; }

    // A free block of the slots in use, marked taken; null when none is free.
    WaveBlock* TakeFree();
    static void Release(WaveBlock* block) { block->free = true; }
    void Append(WaveBlock* block);
    void Unlink(WaveBlock* block);
    // Every queued block free again and off the queue.
    void Drain();
    WaveBlock* First() const { return queueHead_; }
    bool Queued() const { return queueHead_ != nullptr; }
    // Takes the blocks the device has finished off the queue; true when one of them was lost.
    bool TakeBackDone();

    // Writes a queued block to the stream; on failure it is free again and off the queue.
    platform::MMRESULT Write(WaveBlock* block);
    void Pause() { platform::waveOutPause(device_); }
    void Restart() { platform::waveOutRestart(device_); }
    void Reset() { platform::waveOutReset(device_); }

private:
    friend struct EngineProbe;

    void AllocateBlocks();
    void FreeBlocks();
    void CloseStream();

    int32_t blockCount_;
    int32_t blockLength_;
    platform::HWAVEOUT device_ = nullptr;
    platform::HWND window_ = nullptr;
    WaveBlock* slots_[BlockSlotCount] = {};
    WaveBlock* queueHead_ = nullptr;
    WaveBlock* queueTail_ = nullptr;
};

}  // namespace sonomerge
