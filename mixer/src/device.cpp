// Taking and releasing the output device, and the service of its block-done messages.
#include "device.h"

#include <cstdio>
#include <functional>
#include <string>

#include "engine.h"
#include "mixing.h"

namespace sonomerge {

void OpenOutputDevice(MixSession& session) {
    if (session.device) return;
    session.callbackWindow = platform::CreateWindow(CallbackClassName, &session);
    if (!session.callbackWindow) throw Error(Errc::DeviceFailed, "Failed to create callback window");
    const platform::MMRESULT result =
        platform::waveOutOpen(*session.driver, &session.device, session.deviceId, session.format,
                              session.callbackWindow, platform::CALLBACK_WINDOW);
    if ((result & 0xFFFF) != 0) {
        platform::DestroyWindow(session.callbackWindow);
        session.callbackWindow = nullptr;
        session.device = nullptr;
        // Sessions no longer share one device claim: another session holds the device when the
        // driver says its stream is taken.
        if (result == platform::MMSYSERR_ALLOCATED)
            throw Error(Errc::DeviceBusy, "Resource is already allocated to a process");
        throw Error(Errc::DeviceFailed, "Failed to open waveform output device #" + std::to_string(result));
    }
    try {
        AllocateBlocks(session);
    } catch (...) {
        platform::waveOutClose(session.device);
        session.device = nullptr;
        platform::DestroyWindow(session.callbackWindow);
        session.callbackWindow = nullptr;
        throw;
    }
}

void CloseOutputDevice(MixSession& session) {
    if (!session.active || !session.device) return;
    ResetDevice(session);
    DrainDeviceQueue(session);
    FreeBlocks(session);
    platform::waveOutClose(session.device);
    session.device = nullptr;
    platform::DestroyWindow(session.callbackWindow);  // with it the messages the reset posted
    session.callbackWindow = nullptr;
    session.finishedPosted = false;
}

void FillFreeBlocks(MixSession& session) {
    while (MixNextBlock(session, TakeFreeBlock(session), true)) {}
}

void ServiceOutput(MixSession& session) {
    bool lost = false;
    for (WaveBlock* block = session.queueHead; block;) {
        if (block->header.flags & platform::WHDR_DONE) {
            lost = lost || (block->header.flags & platform::WHDR_LOST) != 0;
            UnlinkBlock(session, block);
            ReleaseBlock(block);
            block = session.queueHead;
        } else {
            block = block->next;
        }
    }
    // Blocks that a lost device handed back were never heard, and neither will their plays be.
    if (lost)
        RetireEveryPlay(session);
    else
        RetireFinishedPlays(session);
    FillFreeBlocks(session);
}

platform::LRESULT CallbackWindowProc(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                     platform::LPARAM lParam) {
    auto* session = static_cast<MixSession*>(platform::GetWindowUserData(window));
    if (message == FinishedPlaysWaiting) {
        session->finishedPosted = false;
        // A copy: the owner may end the session from inside, and with it this function.
        if (const std::function<void()> announce = session->onFinished) announce();
        return 0;
    }
    if (message != platform::MM_WOM_DONE) return platform::DefWindowProc(window, message, wParam, lParam);
    // Nobody waits for this message: a failure is told and the stream goes on.
    try {
        ServiceOutput(*session);
    } catch (const ESonomergeError& error) {
        std::fprintf(stderr, "sonomerge: %s\n", error.what());
    }
    return 0;
}

void Activate(MixSession& session, bool on) {
    if (on) {
        if (session.active) return;
        platform::sndPlaySoundStop();
        OpenOutputDevice(session);
        session.active = true;
        RebasePosition(session, session.mixPosition);
        FillFreeBlocks(session);
        return;
    }
    if (session.active) {
        session.mixPosition = CurrentPlayPosition(session, session.goodWavePos);
        // The done messages that would retire the plays the device has finished go with it.
        RetireFinishedPlays(session);
    }
    CloseOutputDevice(session);
    session.active = false;
}

}  // namespace sonomerge
