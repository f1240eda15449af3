#pragma once
// Message texts used by more than one part of the mixer.

namespace sonomerge::messages {

inline constexpr const char* OutOfMemory =
    "Unable to allocate memory for waveform data.  Try making more memory available by closing other applications.";
inline constexpr const char* InvalidChannel = "Invalid channel number";
inline constexpr const char* ChannelNotOpen = "The specified channel was not open";

}  // namespace sonomerge::messages
