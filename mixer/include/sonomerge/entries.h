#pragma once
// The mixer's procedural entries; each takes the session handle first and checks it
// ("Invalid Session handle"), and raises Error (an ESonomergeError with its Errc) on failure. All of them, and the
// event loop that delivers the device's messages, belong on the thread that created the session.

#include <cstdint>

#include "sonomerge/error.h"
#include "sonomerge/export.h"
#include "sonomerge/platform/resources.h"
#include "sonomerge/settings.h"
#include "sonomerge/types.h"

namespace sonomerge {

// Creates the process's session from config (null, or a SessionConfig whose size is 10),
// SONOMERGE.INI and the device's capabilities. Raises "Session already initialized", "No wave
// output devices available", or the device's name with why it is refused.
SONOMERGE_API hMixSession SonomergeInit(const SessionConfig* config);
// SonomergeInit with no stereo and no rate asked for: mono, rate from SONOMERGE.INI.
SONOMERGE_API hMixSession SonomergeInitDefault();
// Releases the device, closes every channel and frees the session; the handle is dead after.
SONOMERGE_API void SonomergeEndSession(hMixSession session);
// What the session has settled on, for tools and callers that report it.
SONOMERGE_API SessionSettings SonomergeGetSettings(hMixSession session);

// Takes (on) or releases the output device. Taking it opens the device, prepares the blocks and
// goes on with the plays still queued; taking it again changes nothing. Raises "Resource is
// already allocated to a process" when another session holds the device (its driver plays one
// stream at a time), or "Failed to open waveform output device #code".
// Releasing it keeps the queued plays for the next activation.
SONOMERGE_API void SonomergeActivate(hMixSession session, bool on);

// Loads a PCM WAV image and converts it to the session's output format. source: a file name
// (OpenFromFile), a resource name or MAKEINTRESOURCE number (OpenFromResource, in instance), or
// a platform::MMIOINFO* of platform/riff_file.h (OpenFromMemory). The wave is the caller's
// until SonomergeFreeWave.
// Raises when the image cannot be read ("Failed to open wave file NAME", "This is not a WAVE
// file", "The file is not a PCM file", ...) or not converted ("File format not supported").
// A wave that would hold more than 256 MiB in the output format is refused with the memory
// message ("Unable to allocate memory for waveform data. ...") before its samples are read.
SONOMERGE_API MixWave* SonomergeOpenWave(hMixSession session, const void* source, platform::HINSTANCE instance,
                                         uint32_t flags);
// Drops every queued play of the wave (no notices) and frees it; raises "The given pointer was
// not valid" for null. What the written blocks hold of it still sounds.
SONOMERGE_API void SonomergeFreeWave(hMixSession session, MixWave* wave);

// Opens one channel (ChannelSingle), all eight (ChannelAll) or channels 0..channel-1
// (ChannelCount). Raises "Invalid channel number", "Invalid number of channels", "The channel
// has already been opened" or "Invalid Flags".
SONOMERGE_API void SonomergeOpenChannel(hMixSession session, int32_t channel, int32_t mode);
// Queues params->wave on params->channel (or on a channel it picks, written back, with
// PlayAnyChannel); see the Play* flags. When the device has played it to its end, MM_WOM_DONE
// (wParam: channel, lParam: the MixWave) is posted to params->notifyWindow, if any. Raises
// when the session does not hold the device, no channel or not this one is open, or more than
// 100 plays are queued ("Not enough memory").
SONOMERGE_API void SonomergePlay(MixPlayParams* params);
// Drops the plays queued on one channel or, with ChannelAll, on all (no notices). Unless
// FlushNoRemix is given, the written blocks are re-mixed without them. Raises "Invalid channel
// number" or "The specified channel was not open" for a single channel.
SONOMERGE_API void SonomergeFlushChannel(hMixSession session, int32_t channel, uint32_t flags);
// Flushes without re-mix, then closes the channel (or all with ChannelAll); raises as the flush.
SONOMERGE_API void SonomergeCloseChannel(hMixSession session, int32_t channel, uint32_t flags);

}  // namespace sonomerge
