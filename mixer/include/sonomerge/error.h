#pragma once

#include <stdexcept>
#include <string>

#include "sonomerge/export.h"

namespace sonomerge {

// Every mixer failure; it carries the message text only.
class SONOMERGE_API ESonomergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What went wrong, by kind; the message text says it in the mixer's own words.
enum class Errc {
    InvalidSession = 1,  // "Invalid Session handle"
    SessionExists,       // "Session already initialized": one classic session per process
    NoDevice,            // no output device, or none of the number or name asked for
    DeviceRefused,       // the device is synchronous or listed as not compatible
    DeviceBusy,          // another session holds the device
    DeviceFailed,        // the device, its callback window or its blocks failed
    DeviceNotTaken,      // the session does not hold the device
    OutOfMemory,         // memory ran out
    OpenFailed,          // the wave's file, resource or memory image (or libsndfile) could not be opened
    BadWave,             // not a PCM WAVE image, or a damaged one (for a Mixer: a damaged sound file)
    UnsupportedFormat,   // samples or an output format the mixer cannot play
    InvalidArgument,     // a channel number, count, flag, rate, pointer or wave that is not valid
    ChannelNotOpen,      // the channel (or every channel) is closed
    ChannelAlreadyOpen,
    Platform,     // the platform refused a service ("Error registering class #N")
    WrongThread,  // a Mixer, Wave or Play used on a thread other than the one that made the Mixer
    PoolFull,     // 100 plays are queued or held already: the play pool is full
};

// What the mixer raises: an ESonomergeError, for callers that know the classic class only,
// whose code says the kind of failure where it was raised.
class Error : public ESonomergeError {
public:
    Error(Errc code, const std::string& message) : ESonomergeError(message), code_(code) {}
    Errc code() const noexcept { return code_; }

private:
    Errc code_;
};

}  // namespace sonomerge
