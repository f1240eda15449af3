#pragma once
// Lets the calling thread's Qt event loop deliver the posts to its message windows (the mixer's
// device messages and notices among them), so that no explicit dispatch is needed there.

namespace toolkit {

// Installs the calling thread's wake-up: each post wakes the thread's event loop with a queued
// call that delivers its mailbox. Installing it again changes nothing.
void DeliverMessageWindowsInQtEventLoop();

}  // namespace toolkit
