#pragma once
// Sonomerge, a real-time wave mixer: waves converted once to the output's format and played on
// up to eight channels, mixed into a ring of output blocks streamed to the waveform output
// device. This header brings the classic interface: the procedural entries, on the process's
// one classic session with 8-bit output, and the component TSonomerge that wraps them. A
// sonomerge::Mixer (sonomerge/mixer.h) is a session of its own, several to a process, with
// 8- or 16-bit output.

#include "sonomerge/component.h"
#include "sonomerge/entries.h"
