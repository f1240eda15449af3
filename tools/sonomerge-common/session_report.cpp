/*
 * Formats a session's device name and output format as one text line each, leaving the line break
 * to the caller.
 */
#include "session_report.h"

namespace sonomerge::tools {

std::string DeviceLine(const SessionSettings& settings) { return "device: " + settings.deviceName; }

std::string FormatLine(const SessionSettings& settings) {
    return "format: " + std::to_string(settings.channels) + " x " + std::to_string(settings.bitsPerSample) + " bit, " +
           std::to_string(settings.samplesPerSec) + " Hz";
}

}  // namespace sonomerge::tools
