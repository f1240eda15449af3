#pragma once
// The lines in which the mixer tools describe a session's device and output format.

#include <string>

#include "sonomerge/settings.h"

namespace sonomerge::tools {

std::string DeviceLine(const SessionSettings& settings);  // "device: NAME"
std::string FormatLine(const SessionSettings& settings);  // "format: C x 8 bit, R Hz"

}  // namespace sonomerge::tools
