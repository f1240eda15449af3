// Taking and releasing the output device, and the service of its block-done messages.
#include <cstdio>
#include <string>

#include "device.h"
#include "mixing.h"
#include "sonomerge/sonomerge.h"

namespace sonomerge {

MixSession* deviceOwner = nullptr;

void OpenOutputDevice() {
    MixSession& session = *currentSession;
    if (session.device) return;
    session.callbackWindow = platform::CreateWindow(CallbackClassName);
    if (!session.callbackWindow) throw ESonomergeError("Failed to create callback window");
    const platform::MMRESULT result = platform::waveOutOpen(&session.device, session.deviceId, session.format,
                                                            session.callbackWindow, platform::CALLBACK_WINDOW);
    if ((result & 0xFFFF) != 0) {
        platform::DestroyWindow(session.callbackWindow);
        session.callbackWindow = nullptr;
        session.device = nullptr;
        throw ESonomergeError("Failed to open waveform output device #" + std::to_string(result));
    }
    try {
        AllocateBlocks(session.device);
    } catch (...) {
        platform::waveOutClose(session.device);
        session.device = nullptr;
        platform::DestroyWindow(session.callbackWindow);
        session.callbackWindow = nullptr;
        throw;
    }
}

void CloseOutputDevice(MixSession* session) {
    if (!session->active || !session->device) return;
    ResetDevice(session->device);
    DrainDeviceQueue();
    FreeBlocks(session->device);
    platform::waveOutClose(session->device);
    session->device = nullptr;
    platform::DestroyWindow(session->callbackWindow);  // with it the messages the reset posted
    session->callbackWindow = nullptr;
}

void FillFreeBlocks() {
    while (MixNextBlock(TakeFreeBlock(), true)) {}
}

void ServiceOutput() {
    deviceOwner = currentSession;
    if (!deviceOwner) return;
    bool lost = false;
    for (WaveBlock* block = queueHead; block;) {
        if (block->header.flags & platform::WHDR_DONE) {
            lost = lost || (block->header.flags & platform::WHDR_LOST) != 0;
            UnlinkBlock(block);
            ReleaseBlock(block);
            block = queueHead;
        } else {
            block = block->next;
        }
    }
    // Blocks that a lost device handed back were never heard, and neither will their plays be.
    if (lost)
        RetireEveryPlay();
    else
        RetireFinishedPlays();
    FillFreeBlocks();
}

platform::LRESULT CallbackWindowProc(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                     platform::LPARAM lParam) {
    if (message != platform::MM_WOM_DONE) return platform::DefWindowProc(window, message, wParam, lParam);
    // Nobody waits for this message: a failure is told and the stream goes on.
    try {
        ServiceOutput();
    } catch (const ESonomergeError& error) {
        std::fprintf(stderr, "sonomerge: %s\n", error.what());
    }
    return 0;
}

void SonomergeActivate(hMixSession handle, bool on) {
    MixSession* session = CheckSession(handle);
    currentSession = session;
    if (on) {
        if (deviceOwner) {
            if (deviceOwner == session) return;
            throw ESonomergeError("Resource is already allocated to a process");
        }
        deviceOwner = session;
        platform::sndPlaySoundStop();
        try {
            OpenOutputDevice();
        } catch (...) {
            deviceOwner = nullptr;  // a failed activation leaves no claim behind
            throw;
        }
        session->active = true;
        RebasePosition(session->mixPosition);
        FillFreeBlocks();
        return;
    }
    if (session->active) {
        session->mixPosition = CurrentPlayPosition(session->device, session->goodWavePos);
        // The done messages that would retire the plays the device has finished go with it.
        RetireFinishedPlays();
    }
    CloseOutputDevice(session);
    session->active = false;
    if (deviceOwner == session) deviceOwner = nullptr;
}

}  // namespace sonomerge
