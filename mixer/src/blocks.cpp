// The six output blocks and the queue of those handed to the device.
#include <new>
#include <string>

#include "device.h"
#include "messages.h"
#include "sonomerge/error.h"

namespace sonomerge {

// Works in two passes: every slot is allocated first, then every header is prepared on
// session.device, which must therefore be open. Either failure leaves all slots null before the
// error is thrown.
void AllocateBlocks(MixSession& session) {
    WaveBlock** blockSlots = session.blockSlots;
    for (int slot = 0; slot < BlockSlotCount; ++slot) {
        WaveBlock* block = new (std::nothrow) WaveBlock;
        if (!block) {
            // No header has been prepared at this point, so the earlier blocks are simply deleted,
            // without FreeBlocks and its device calls.
            for (int allocated = slot - 1; allocated >= 0; --allocated) {
                delete blockSlots[allocated];
                blockSlots[allocated] = nullptr;
            }
            throw Error(Errc::OutOfMemory, messages::OutOfMemory);
        }
        block->header.data = block->samples;
        block->header.bufferLength = uint32_t(session.blockLength);
        block->header.flags = 0;
        block->header.loops = 0;
        block->free = true;
        blockSlots[slot] = block;
    }
    for (WaveBlock* block : session.blockSlots) {
        const platform::MMRESULT result = platform::waveOutPrepareHeader(session.device, &block->header);
        if (result != platform::MMSYSERR_NOERROR) {
            FreeBlocks(session);
            throw Error(Errc::DeviceFailed, "Unable to prepare wave header #" + std::to_string(result));
        }
        // Set after preparing and with OR, so that flags from the prepare call stay and an
        // unwritten block counts as done.
        block->header.flags |= platform::WHDR_DONE;
    }
}

// Must run while session.device is still open. Null slots are skipped and freed ones set to null,
// so a second call does nothing.
void FreeBlocks(MixSession& session) {
    for (WaveBlock*& block : session.blockSlots) {
        if (!block) continue;
        platform::waveOutUnprepareHeader(session.device, &block->header);
        delete block;
        block = nullptr;
    }
}

// Searches just the first blockCount slots and returns null when all are taken. Taking a block
// clears its free flag but does not queue it.
WaveBlock* TakeFreeBlock(MixSession& session) {
    for (int slot = 0; slot < session.blockCount; ++slot) {
        WaveBlock* block = session.blockSlots[slot];
        if (!block || !block->free) continue;
        block->free = false;
        // Length and data pointer are set afresh on each take, so nothing changed in the header
        // during the last use carries over.
        block->header.bufferLength = uint32_t(session.blockLength);
        block->header.data = block->samples;
        return block;
    }
    return nullptr;
}

void ReleaseBlock(WaveBlock* block) { block->free = true; }

// Adds at the tail, so the queue keeps the order of the calls. The block must not be queued
// already: only a repeat of the tail is caught here.
void AppendBlock(MixSession& session, WaveBlock* block) {
    WaveBlock*& queueHead = session.queueHead;
    WaveBlock*& queueTail = session.queueTail;
    if (block == queueTail && block) {
        platform::MessageBeep(1);  // the caller's fault; linking it again would make a cycle
        return;
    }
    block->next = nullptr;
    if (!queueHead)
        queueHead = block;
    else
        queueTail->next = block;
    queueTail = block;
}

// Takes a block out from any position but leaves its free flag alone; giving it back is
// ReleaseBlock's part.
void UnlinkBlock(MixSession& session, WaveBlock* block) {
    WaveBlock*& queueHead = session.queueHead;
    WaveBlock*& queueTail = session.queueTail;
    if (!queueHead || !block) return;
    if (block == queueHead) {
        queueHead = block->next;
        // Removing the sole block empties the queue, and the tail must not go on pointing at it.
        if (!queueHead) queueTail = nullptr;
        block->next = nullptr;
        return;
    }
    WaveBlock* before = queueHead;
    while (before->next && before->next != block) before = before->next;
    if (before->next != block) return;
    before->next = block->next;
    if (before->next == before) platform::MessageBeep(1);
    // When the last block goes, its predecessor becomes the tail, or the next append would link
    // onto a block no longer queued.
    if (block == queueTail) queueTail = before;
    block->next = nullptr;
}

// Each round removes the head, so the loop ends with head and tail both null.
void DrainDeviceQueue(MixSession& session) {
    while (session.queueHead) {
        ReleaseBlock(session.queueHead);
        UnlinkBlock(session, session.queueHead);
    }
}

}  // namespace sonomerge
