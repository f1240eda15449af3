#pragma once
// Sonomerge, a real-time wave mixer: one session per process, up to eight channels of 8-bit
// PCM mixed into a ring of output blocks streamed to the waveform output device. The
// procedural entries and the component TSonomerge that wraps them.

#include "sonomerge/component.h"
#include "sonomerge/entries.h"
