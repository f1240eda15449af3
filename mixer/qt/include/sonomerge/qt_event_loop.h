#pragma once
// For Qt programs: the calling thread's Qt event loop delivers the posts to its message windows
// (the mixer's device messages and a Mixer's finished plays among them), so that nobody needs to
// call pump() or wait() there. The mixer itself links no Qt; this hook is the program's choice.

namespace sonomerge {

// Installs the calling thread's wake-up: each post wakes the thread's event loop with a queued
// call that delivers its mailbox. What arrives while no QCoreApplication runs (before the first,
// between two) waits for the next one, which delivers it. Installing it again changes nothing.
void DeliverMessagesInQtEventLoop();

}  // namespace sonomerge
