#pragma once
// Delivering the messages of one window only, for an owner that must not run the handlers of the
// thread's other windows (an offline Mixer rendering beside other mixers).

#include "sonomerge/platform/message_window.h"

namespace sonomerge::platform {

// Delivers every message queued for the window, including those posted meanwhile, until none
// is left or the window is destroyed; returns how many were delivered.
int DispatchWindowMessages(HWND window);

}  // namespace sonomerge::platform
