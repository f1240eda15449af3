#pragma once
// The lines in which the mixer tools describe a session's device and output format.

#include <string>

#include "session_record.h"

namespace sonomerge::tools {

std::string DeviceLine(const MixSession& session);  // "device: NAME"
std::string FormatLine(const MixSession& session);  // "format: C x 8 bit, R Hz"

}  // namespace sonomerge::tools
