/*
 * Opens an output stream with its message window, and lends six fixed blocks out to be filled and
 * played. A block goes round from TakeFree through Append and Write to the device, and comes back
 * through TakeBackDone once finished or through Drain. Two records run side by side: the free flag
 * says who may take a block, the linked queue keeps the order of those handed out. Blocks are
 * prepared against the open device, so they live strictly inside the stream's lifetime.
 */
#include "block_ring.h"

#include <new>
#include <string>

#include "messages.h"
#include "platform/wave_driver.h"
#include "sonomerge/error.h"

namespace sonomerge {

void BlockRing::Open(const StreamRequest& request) {
    if (device_) return;
    window_ = platform::CreateWindow(request.windowClass, request.windowData);
    if (!window_) throw Error(Errc::DeviceFailed, "Failed to create callback window");
    const platform::MMRESULT result = platform::waveOutOpen(*request.driver, &device_, request.deviceId, request.format,
                                                            window_, platform::CALLBACK_WINDOW, request.bufferTime);
    // Only the low 16 bits decide failure, while the full code goes into the error.
    if ((result & 0xFFFF) != 0) {
        platform::DestroyWindow(window_);
        window_ = nullptr;
        // A null device_ is what lets a later Open try again, since the guard at the top returns
        // early on any other value.
        device_ = nullptr;
        RaiseOpenFailure(result);
    }
    try {
        AllocateBlocks();
    } catch (...) {
        // AllocateBlocks has already freed its own blocks when it throws, so only the stream and
        // window are left to undo.
        CloseStream();
        throw;
    }
}

void RaiseOpenFailure(platform::MMRESULT result) {
    // Sessions no longer share one device claim: another session holds the device when the
    // driver says its stream is taken.
    if (result == platform::MMSYSERR_ALLOCATED)
        throw Error(Errc::DeviceBusy, "Resource is already allocated to a process");
    throw Error(Errc::DeviceFailed, "Failed to open waveform output device #" + std::to_string(result));
}

// The blocks go first because unpreparing their headers still needs device_, which CloseStream
// sets to null.
void BlockRing::Close() {
    FreeBlocks();
    CloseStream();
}

void BlockRing::CloseStream() {
    platform::waveOutClose(device_);
    device_ = nullptr;
    platform::DestroyWindow(window_);  // with it the messages the stream posted
    window_ = nullptr;
}

void BlockRing::AllocateBlocks() {
    // All six slots are filled even when blockCount_ is smaller; TakeFree alone applies that
    // limit.
    for (int slot = 0; slot < BlockSlotCount; ++slot) {
        WaveBlock* block = new (std::nothrow) WaveBlock;
        if (!block) {
            for (int allocated = slot - 1; allocated >= 0; --allocated) {
                delete slots_[allocated];
                slots_[allocated] = nullptr;
            }
            throw Error(Errc::OutOfMemory, messages::OutOfMemory);
        }
        block->header.data = block->samples;
        // blockLength_ must not exceed BlockSampleCapacity, the 4096 bytes that samples holds.
        block->header.bufferLength = uint32_t(blockLength_);
        block->header.flags = 0;
        block->header.loops = 0;
        block->free = true;
        slots_[slot] = block;
    }
    for (WaveBlock* block : slots_) {
        const platform::MMRESULT result = platform::waveOutPrepareHeader(device_, &block->header);
        if (result != platform::MMSYSERR_NOERROR) {
            FreeBlocks();
            throw Error(Errc::DeviceFailed, "Unable to prepare wave header #" + std::to_string(result));
        }
        // Marks a block that was never written as finished; the OR keeps the flags that preparing
        // may have set.
        block->header.flags |= platform::WHDR_DONE;
    }
}

void BlockRing::FreeBlocks() {
    for (WaveBlock*& block : slots_) {
        if (!block) continue;
        platform::waveOutUnprepareHeader(device_, &block->header);
        delete block;
        block = nullptr;
    }
}

// Picks the lowest free slot: with blockCount_ 3, slots 3 to 5 are never handed out. The block is
// not queued yet, so the caller still has to Append it.
WaveBlock* BlockRing::TakeFree() {
    for (int slot = 0; slot < blockCount_; ++slot) {
        WaveBlock* block = slots_[slot];
        if (!block || !block->free) continue;
        block->free = false;
        block->header.bufferLength = uint32_t(blockLength_);
        block->header.data = block->samples;
        return block;
    }
    return nullptr;
}

void BlockRing::Append(WaveBlock* block) {
    if (block == queueTail_ && block) {
        platform::MessageBeep(1);  // the caller's fault; linking it again would make a cycle
        return;
    }
    block->next = nullptr;
    if (!queueHead_)
        queueHead_ = block;
    else
        queueTail_->next = block;
    queueTail_ = block;
}

void BlockRing::Unlink(WaveBlock* block) {
    if (!queueHead_ || !block) return;
    if (block == queueHead_) {
        queueHead_ = block->next;
        if (!queueHead_) queueTail_ = nullptr;
        block->next = nullptr;
        return;
    }
    // The queue is singly linked, so the predecessor has to be searched for. With A, B, C queued
    // and C to go, the walk stops at B, which becomes the tail.
    WaveBlock* before = queueHead_;
    while (before->next && before->next != block) before = before->next;
    // A block that is not queued ends the walk at the tail, and nothing changes.
    if (before->next != block) return;
    before->next = block->next;
    if (before->next == before) platform::MessageBeep(1);
    if (block == queueTail_) queueTail_ = before;
    block->next = nullptr;
}

void BlockRing::Drain() {
    while (queueHead_) {
        // Released before unlinking, because Unlink moves queueHead_ on to the next block.
        Release(queueHead_);
        Unlink(queueHead_);
    }
}

bool BlockRing::TakeBackDone() {
    bool lost = false;
    for (WaveBlock* block = queueHead_; block;) {
        if (block->header.flags & platform::WHDR_DONE) {
            lost = lost || (block->header.flags & platform::WHDR_LOST) != 0;
            Unlink(block);
            Release(block);
            // Unlink has cleared block->next, so the scan starts over from the head. With A done,
            // B pending and C done, A goes, B is passed over, C goes, and the second pass over B
            // ends the loop.
            block = queueHead_;
        } else {
            block = block->next;
        }
    }
    return lost;
}

platform::MMRESULT BlockRing::Write(WaveBlock* block) {
    const platform::MMRESULT result = platform::waveOutWrite(device_, &block->header);
    if (result != platform::MMSYSERR_NOERROR) {
        Release(block);
        Unlink(block);
    }
    return result;
}

}  // namespace sonomerge
