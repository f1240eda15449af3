#pragma once
// The name under which SDL lists the PulseAudio server's default output, asked of the server over
// a connection of its own. SDL 2.26's PulseAudio backend answers the same question from a string
// that its event thread frees and replaces whenever the default output changes in any way (its
// volume, its state when a stream starts), with no lock, so asking SDL can read freed memory.

#include <optional>
#include <string>

namespace sonomerge::platform {

// The default sink's description, as SDL names the sink; nullopt when no server answers within a
// second or it names no default.
std::optional<std::string> pulseDefaultOutputName();

}  // namespace sonomerge::platform
