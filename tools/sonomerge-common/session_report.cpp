#include "session_report.h"

namespace sonomerge::tools {

std::string DeviceLine(const MixSession& session)
{
    return std::string("device: ") + session.deviceName;
}

std::string FormatLine(const MixSession& session)
{
    return "format: " + std::to_string(session.format.channels) + " x " + std::to_string(session.format.bitsPerSample)
           + " bit, " + std::to_string(session.format.samplesPerSec) + " Hz";
}

}  // namespace sonomerge::tools
